#!/usr/bin/env python3
"""Records the reference texts of content files in shipped.json.

    shipped.py [ESAMI.json PROGRESSI.json SETTINGS.json]

shipped.json lists, for each record of the reference tables, the SHA-256 of
every text a version of the program has shipped for it (UTF-8, hexadecimal),
under the section of its table ("esami", "progressi", "contatti") and the key
of its record; and, under "current", the BLAKE2b-256 of the text shipped now
(each start hashes every text of the files with it, several times faster
than with SHA-256). At
start the program replaces a reference text of an existing table file that
is one of these, is not the current one, and so was never edited, with the
text it ships now (tables/ShippedTexts). It reads only this file and the
texts of the file to learn that nothing needs replacing: the content files
are read only when a text does.
Run this after changing a text in esami.json, progressi.json or the contact
card of settings.json; tst_content fails until the current texts are listed.
It is the one way to update shipped.json: hashes are only ever added to the
lists, and "current" is written anew each time.
Without arguments it reads the files beside it.
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def digest(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def current_digest(text):
    return hashlib.blake2b(text.encode("utf-8"), digest_size=32).hexdigest()


def main(argv):
    names = argv[1:] or [os.path.join(HERE, n) for n in ("esami.json", "progressi.json", "settings.json")]
    if len(names) != 3:
        sys.exit(__doc__)
    esami, progressi, settings = (json.load(open(n, encoding="utf-8")) for n in names)
    path = os.path.join(HERE, "shipped.json")
    shipped = json.load(open(path, encoding="utf-8")) if os.path.exists(path) else {}
    found = {
        "esami": {"%d-%d" % (r["weekstart"], r["weekend"]): r["esami"] for r in esami},
        "progressi": {str(r["settimana"]): r["progressi"] for r in progressi},
        "contatti": {"": settings["contatti"]},
    }
    current = {}
    for section, texts in found.items():
        known = shipped.setdefault(section, {})
        current[section] = {}
        for key, text in texts.items():
            hashes = known.setdefault(key, [])
            if digest(text) not in hashes:
                hashes.append(digest(text))
            current[section][key] = current_digest(text)
    result = {"current": current}
    result.update((k, v) for k, v in shipped.items() if k != "current")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=1, sort_keys=False)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv)
