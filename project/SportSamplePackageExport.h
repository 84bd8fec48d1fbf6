#pragma once

#include <QString>

class ProjectDocument;

// The sample package of a project for the maker: a save panel, the archive of still frames written on a worker
// thread, then the offer of a mail with the archive attached to the support address. Main thread.
class SportSamplePackageExport {
public:
    // The support address of the settings; empty unless set.
    static QString supportAddress();
    // The address for a sentence: the support address, or "the developers" without one.
    static QString supportAddressText();
    static void exportSamplePackage(ProjectDocument& project, const QString& sportName);
    // After the archive at `path` was written: with `yes` the mail program, its failure or the reminder otherwise.
    static void composeMail(bool yes, const QString& sportName, const QString& path);
    // The program that composes the mail ("xdg-email" unless changed), given --subject, --body and --attach and
    // the address, each one argument.
    static void setMailProgram(const QString& program);
};
