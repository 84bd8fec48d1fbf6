#!/usr/bin/env python3
"""Reads a binary keyed archive the way the platform's unarchiver walks it and prints the decoded
root object as JSON. Checks the archive's frame on the way; any violation exits with status 1."""
import json
import plistlib
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def main(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    if not raw.startswith(b"bplist00"):
        fail("not a binary property list")
    archive = plistlib.loads(raw, fmt=plistlib.FMT_BINARY)
    if archive.get("$archiver") != "NSKeyedArchiver" or archive.get("$version") != 100000:
        fail("bad archive header")
    objects = archive["$objects"]
    if objects[0] != "$null":
        fail("$objects does not start with $null")
    root = archive["$top"]["root"]
    if not isinstance(root, plistlib.UID):
        fail("root is not a UID")

    def class_of(entry):
        description = objects[entry["$class"].data]
        name, classes = description["$classname"], description["$classes"]
        if not isinstance(classes, list) or classes[0] != name or classes[-1] != "NSObject":
            fail("bad class description for " + name)
        return name, classes

    def value(item):
        return decode(item.data) if isinstance(item, plistlib.UID) else inline(item)

    def inline(item):
        if isinstance(item, bytes):
            return {"$bytes": item.hex()}
        return item

    def decode(uid):
        if uid == 0:
            return None
        entry = objects[uid]
        if not isinstance(entry, dict):
            return inline(entry) if not isinstance(entry, bytes) else {"$data": entry.hex()}
        name, classes = class_of(entry)
        if name in ("NSArray", "NSMutableArray"):
            return [decode(u.data) for u in entry["NS.objects"]]
        if name in ("NSDictionary", "NSMutableDictionary"):
            keys = [decode(u.data) for u in entry["NS.keys"]]
            return {k: decode(u.data) for k, u in zip(keys, entry["NS.objects"])}
        if name == "NSDate":
            return {"$date": entry["NS.time"]}
        if name == "NSUUID":
            return {"$uuid": entry["NS.uuidbytes"].hex()}
        if name == "NSNull":
            return {"$null": True}
        if name == "NSColor":
            text = entry["NSRGB"]
            if not text.endswith(b"\0"):
                fail("NSRGB without trailing NUL")
            return {"$color": entry["NSColorSpace"], "rgb": [float(c) for c in text[:-1].decode("ascii").split()]}
        fields = {k: value(v) for k, v in entry.items() if k != "$class"}
        return {"$class": name, "$classes": classes, "$uid": uid, "fields": fields}

    print(json.dumps(decode(root.data), sort_keys=True))


if __name__ == "__main__":
    main(sys.argv[1])
