#pragma once

class SerialGroup;

// The two queues of export jobs, made on first use: normal exports, and the angle part exports of stand-alone
// playlists, which run beside them. Each runs one job at a time.
SerialGroup& exportSerialGroup();
SerialGroup& standaloneExportSerialGroup();
