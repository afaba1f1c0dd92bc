#!/usr/bin/env python3
"""Spell-checks in Italian the shipped reference content and the windows' texts.

    spellcheck.py HUNSPELL WORDLIST FILE.json [FILE.json ...]
    spellcheck.py HUNSPELL WORDLIST --sources SKIPLIST DIR|FILE [DIR|FILE ...]

The first form collects every string value of the JSON files. The second
collects the string literals of the C++ sources (.cpp, .h) named or under the given
folders: the captions, labels and messages the windows show. A literal is
left out when it cannot be shown as Italian text: an #include, a resource
path, a single word that is an object name (camelCase, lower case, with
digits), or an exact line of SKIPLIST (texts of the component framework,
which keeps its own English texts, font names, formats, file tokens). A
line of SKIPLIST that matches no literal any more is reported, so that the
list does not keep texts out of the check that no window shows.

Each text is split into words and hunspell (Debian's it_IT dictionary plus
the project word list) says which of them it does not know. Exits 1 and
lists the unknown words with where they occur.
"""
import os
import json
import re
import subprocess
import sys

# Elided articles and prepositions. Hunspell's tokenizer cuts a word at the
# apostrophe, so "dell'utero" would reach it as "dell"; these stems are
# accepted here when they stand before an apostrophe and a word.
ELISIONS = {
    "l", "un", "d", "c", "s", "m", "t", "v", "n",
    "dell", "all", "dall", "nell", "sull", "coll", "pell", "tra",
    "quest", "quell", "bell", "sant", "tutt", "senz", "com", "dov", "mezz",
}

WORD = re.compile(r"[^\W\d_]+(?:['’][^\W\d_]+)*")
ORDINAL = re.compile(r"(\d)[ªº°]")


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for value in node.values():
            yield from strings(value)
    elif isinstance(node, list):
        for value in node:
            yield from strings(value)


def cpp_literals(source):
    """Splits C++ source into its ordinary string literals and the rest.

    Returns (literals, code): literals is a list of (line, text, before),
    before being the code just ahead of the literal; code is the source
    without literals, comments and #include lines."""
    literals, code = [], []
    i, n, line = 0, len(source), 1
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            code.append(c)
            i += 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            code.append("\n" * source.count("\n", i, end))
            i = end
        elif c == "#" and source[source.rfind("\n", 0, i) + 1:i].strip() == "" \
                and re.match(r"#\s*include\b", source[i:]):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            j, text = i + 1, []
            while j < n and source[j] != '"':
                if source[j] == "\\" and j + 1 < n:
                    # An escape is a separator, never part of a word.
                    text.append(" " if source[j + 1] in "nrt\\" else source[j + 1])
                    j += 2
                else:
                    text.append(source[j])
                    j += 1
            literals.append((line, "".join(text), "".join(code[-80:])))
            code.append('""')
            i = j + 1
        else:
            code.append(c)
            i += 1
    return literals, "".join(code)


IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
CAPITALISED_WORD = re.compile(r"[A-ZÀ-Ý][a-zà-ÿ]+")
# A literal given to one of these names an object, a field or a property.
NAMING_CALL = re.compile(
    r"(?:setObjectName|objectName|fieldByName|findChild\s*<[^>]*>|findChildren\s*<[^>]*>"
    r"|setProperty|property)\s*\(\s*(?:QStringLiteral\s*\(|QLatin1String\s*\()?\s*$")


def shown_as_text(literal, before, identifiers):
    """Whether a literal may reach the screen as Italian text."""
    text = literal.strip()
    if not re.search(r"[^\W\d_]", text):
        return False                        # no letters: numbers, masks
    if text.startswith(":/"):
        return False                        # resource path
    if NAMING_CALL.search(before):
        return False                        # object, field or property name
    if IDENTIFIER.fullmatch(text):
        if not CAPITALISED_WORD.fullmatch(text):
            return False                    # camelCase, lower case, digits
        if text in identifiers:
            return False                    # the name of a member or class
    return True


def window_texts(folders, skip, unused):
    """Yields (where, text) for the literals of the sources under folders.
    Fills unused with the lines of skip that match no literal."""
    scanned, identifiers = [], set()
    paths = []
    for folder in folders:
        if os.path.isfile(folder):          # a single source named on its own
            paths.append(folder)
            continue
        for root, _, files in os.walk(folder):
            paths.extend(os.path.join(root, name) for name in sorted(files))
    for path in paths:
        if not path.endswith((".cpp", ".h")):
            continue
        with open(path, encoding="utf-8") as f:
            literals, code = cpp_literals(f.read())
        scanned.append((os.path.basename(path), literals))
        identifiers.update(IDENTIFIER.findall(code))
    used = set()
    for name, literals in scanned:
        for line, literal, before in literals:
            if normalised(literal) in skip:
                used.add(normalised(literal))
                continue
            if not shown_as_text(literal, before, identifiers):
                continue
            yield "%s:%d" % (name, line), literal
    unused.update(skip - used)


def read_skip_list(path):
    with open(path, encoding="utf-8") as f:
        return {normalised(line) for line in f
                if line.strip() and not line.startswith("#")}


def normalised(text):
    """text with its runs of white space made one space, and trimmed."""
    return " ".join(text.split())


def words(text):
    """Yields the words of text that hunspell must judge."""
    text = ORDINAL.sub(r"\1", text)          # 13ª, 12° are numbers
    for token in WORD.findall(text):
        parts = re.split(r"['’]", token)
        for stem in parts[:-1]:
            if stem.lower() not in ELISIONS:
                yield stem
        yield parts[-1]


def unknown(hunspell, wordlist, candidates):
    """The subset of candidates that hunspell does not accept."""
    if not candidates:
        return set()
    try:
        result = subprocess.run(
            [hunspell, "-d", "it_IT", "-p", wordlist, "-i", "utf-8", "-l"],
            input="\n".join(sorted(candidates)) + "\n",
            capture_output=True, text=True, encoding="utf-8", check=False)
    except OSError as e:
        sys.exit("cannot run %s (install hunspell and hunspell-it): %s" % (hunspell, e))
    if result.returncode != 0 or "Can't open" in result.stderr:
        sys.exit("hunspell failed: " + result.stderr.strip())
    return {line for line in result.stdout.split("\n") if line}


def json_texts(files):
    for path in files:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for text in strings(data):
            yield path.rsplit("/", 1)[-1], text


def main(argv):
    if len(argv) < 4 or (argv[3] == "--sources" and len(argv) < 6):
        sys.exit(__doc__)
    hunspell, wordlist = argv[1], argv[2]

    # A dictionary that is missing or empty would accept nothing or
    # everything; make sure it tells a real word from a wrong one.
    probe = unknown(hunspell, wordlist, {"gravidanza", "gravidanzza"})
    if probe != {"gravidanzza"}:
        sys.exit("the it_IT dictionary does not behave as expected: %s" % sorted(probe))

    where, unused = {}, set()
    if argv[3] == "--sources":
        texts = window_texts(argv[5:], read_skip_list(argv[4]), unused)
    else:
        texts = json_texts(argv[3:])
    for place, text in texts:
        for word in words(text):
            where.setdefault(word, set()).add(place)

    if unused:
        # A text left out of the check that no window has any more.
        print("%s lists text(s) found in no source:" % argv[4])
        for text in sorted(unused):
            print("  " + text)
        return 1

    bad = sorted(unknown(hunspell, wordlist, set(where)), key=str.lower)
    if bad:
        print("%d unknown word(s):" % len(bad))
        for word in bad:
            print("  %s  (%s)" % (word, ", ".join(sorted(where.get(word, ())))))
        if argv[3] == "--sources":
            print("A word of Italian text belongs in %s; a text that is not Italian\n"
                  "(a framework text, a font, a format) belongs in %s." % (wordlist, argv[4]))
        return 1
    print("%d distinct words checked, all known" % len(where))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
