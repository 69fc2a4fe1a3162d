#!/usr/bin/env python3
"""Keeps the README, docs/ and the manual pages true to the code.

  docs_check.py links ROOT
      Every relative link and picture in ROOT/README.md and ROOT/docs/*.md
      names a file or directory that exists, and every #anchor a heading of
      the page it points into (GitHub's rule for heading anchors).

  docs_check.py options PROGRAM MANPAGE DOCPAGE [PROGRAM MANPAGE DOCPAGE]...
      Every option that PROGRAM --help prints is a tag in MANPAGE's OPTIONS,
      written with the same argument as --help writes it, and every option
      tagged there is one that --help prints; DOCPAGE names each long option
      with that argument too.
"""
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
# [text](target) and ![alt](target); the text may hold `code` but no brackets.
LINK = re.compile(r"!?\[[^\]]*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
CODE_SPAN = re.compile(r"`+[^`]*`+")
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")
# An option name: -h, --help, --kiss-device.
OPTION = re.compile(r"(?<![\w-])--?[a-zA-Z][\w-]*")


def prose_lines(text):
    """(line number, line) of the text outside fenced code blocks."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: its text in lower case, without
    punctuation, spaces made hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text
    text = text.replace("`", "").replace("*", "")
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        with open(path, encoding="utf-8") as f:
            for _, line in prose_lines(f.read()):
                m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
                if not m:
                    continue
                base = slug(m.group(1))
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else "%s-%d" % (base, n))
        cache[path] = found
    return cache[path]


def check_links(root):
    pages = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    faults = []
    links = 0
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        where = os.path.relpath(page, root)
        for number, line in prose_lines(text):
            for target in LINK.findall(CODE_SPAN.sub("", line)):
                if SCHEME.match(target) or target.startswith("//"):
                    continue  # not a relative link
                links += 1
                path, _, anchor = target.partition("#")
                file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(file):
                    faults.append("%s:%d: %s: no such file" % (where, number, target))
                elif anchor:
                    if not file.endswith(".md"):
                        faults.append("%s:%d: %s: an anchor into a file that is not a page"
                                      % (where, number, target))
                    elif anchor not in anchors(file):
                        faults.append("%s:%d: %s: %s has no heading for #%s"
                                      % (where, number, target, os.path.relpath(file, root), anchor))
    if links == 0:
        faults.append("no relative link found: the pages were not read")
    return faults


def help_options(program):
    """{option name: the option as --help writes it, e.g. '-h, --help' or
    '--replay FILE'}: each form that --help prints."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([program, "--help"], capture_output=True, text=True, env=env,
                         stdin=subprocess.DEVNULL, timeout=30, check=True).stdout
    options = {}
    for line in out.splitlines():
        m = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
        if not m:
            continue
        spec = re.sub(r"<([^>]*)>", r"\1", m.group(1))
        for name in OPTION.findall(spec):
            options[name] = spec
    return options


def roff_text(line):
    """The text a man(7) request line or text line puts on the page, fonts
    dropped: '.BI \\-\\-replay " FILE"' is '--replay FILE'."""
    line = line.rstrip("\n")
    if line.startswith("."):
        request, _, rest = line[1:].partition(" ")
        args, arg, quoted, i = [], "", False, 0
        while i < len(rest):
            c = rest[i]
            if quoted and c == '"' and rest[i + 1:i + 2] == '"':
                arg += '"'
                i += 1
            elif c == '"':
                quoted = not quoted
            elif c == " " and not quoted:
                if arg:
                    args.append(arg)
                arg = ""
            else:
                arg += c
            i += 1
        if arg:
            args.append(arg)
        # .B and .I join their words with spaces; .BR, .BI, .IR... alternate
        # fonts and join them without.
        line = (" " if len(request) == 1 else "").join(args)
    line = re.sub(r"\\f(\[[^\]]*\]|\(..|.)", "", line)
    line = line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
    return line.strip()


def man_options(page):
    """{option name: the OPTIONS tag that names it}."""
    with open(page, encoding="utf-8") as f:
        lines = f.readlines()
    options, in_options, tag_next = {}, False, False
    for line in lines:
        if line.startswith(".SH"):
            in_options = roff_text(line) == "OPTIONS"
            continue
        if not in_options:
            continue
        if line.startswith(".TP"):
            tag_next = True
            continue
        if tag_next:
            tag_next = False
            tag = roff_text(line)
            for name in OPTION.findall(tag):
                options[name] = tag
    return options


def man_exit_codes(page):
    """The codes tagged in the manual page's EXIT STATUS."""
    with open(page, encoding="utf-8") as f:
        lines = f.readlines()
    codes, in_status, tag_next = set(), False, False
    for line in lines:
        if line.startswith(".SH"):
            in_status = line[3:].strip().strip("\"") == "EXIT STATUS"
            continue
        if in_status and line.startswith(".TP"):
            tag_next = True
        elif in_status and tag_next:
            tag_next = False
            codes.add(roff_text(line))
    return codes


def doc_exit_codes(text):
    """The codes of the page's exit-code table: | Code | When |."""
    codes, in_table = set(), False
    for _, line in prose_lines(text):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if re.match(r"^\|\s*Code\s*\|", line):
            in_table = True
        elif in_table and line.startswith("|"):
            if not re.match(r"^[-: ]+$", cells[0]):
                codes.add(cells[0])
        else:
            in_table = False
    return codes


def check_exit_codes(page, doc, text):
    man, where = os.path.basename(page), "/".join(doc.split(os.sep)[-2:])
    documented, listed = doc_exit_codes(text), man_exit_codes(page)
    if not documented:
        return ["%s: no exit-code table (| Code | When |)" % where]
    if not listed:
        return ["%s: no code in EXIT STATUS" % man]
    faults = ["%s: exit code %s of %s is not in EXIT STATUS" % (man, c, where)
              for c in sorted(documented - listed)]
    faults += ["%s: exit code %s of EXIT STATUS is not in %s" % (where, c, man)
               for c in sorted(listed - documented)]
    return faults


# A shell word that ends a command: what follows is another command or a comment.
COMMAND_END = re.compile(r"^(?:&&?|\|\|?|;|#.*|\)|>.*|<.*|2>.*)$")


def code_blocks(text):
    """(line number, logical line) of the fenced code blocks, a line that ends
    in a backslash joined with the next."""
    fenced, held, start = False, "", 0
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced, held = not fenced, ""
            continue
        if not fenced:
            continue
        if not held:
            start = number
        if line.endswith("\\"):
            held += line[:-1] + " "
            continue
        yield start, held + line
        held = ""


def command_options(line, name):
    """The options each command named NAME is given on a line: a word that is
    NAME or ends in /NAME (./packet-host, Exec=/usr/bin/packet-host), then
    its words up to the end of that command."""
    found = []
    words = re.findall(r"\"[^\"]*\"|'[^']*'|\S+", line)
    for i, word in enumerate(words):
        if word != name and not word.endswith("/" + name):
            continue
        for arg in words[i + 1:]:
            if COMMAND_END.match(arg) or arg.endswith(("&", ";")):
                if arg.endswith(("&", ";")) and arg not in ("&", ";", "&&"):
                    found += OPTION.findall(arg.rstrip("&;"))
                break
            if arg == "--":
                break
            if arg.startswith("-"):
                found += [arg.split("=", 1)[0]]
            elif arg.startswith("["):  # a synopsis: [--rate N] [--demo | --replay FILE]
                found += OPTION.findall(arg)
    return found


# Qt's own options, which skimbrel passes on to Qt.
QT_OPTIONS = {"-platform", "-display", "-style", "-geometry", "-reverse", "-qwindowtitle"}


def man_examples(page):
    """(line number, text) of the manual page's example blocks (.EX ... .EE)."""
    with open(page, encoding="utf-8") as f:
        lines = f.readlines()
    inside = False
    for number, line in enumerate(lines, 1):
        if line.startswith(".EX"):
            inside = True
        elif line.startswith(".EE"):
            inside = False
        elif inside and not line.startswith("."):
            yield number, roff_text(line)


def check_examples(root, programs):
    pages = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    helped = {os.path.basename(p): help_options(p) for p in programs}
    faults, uses = [], 0
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        where = os.path.relpath(page, root)
        spans = [(n, span.strip("`")) for n, line in prose_lines(text)
                 for span in CODE_SPAN.findall(line)]
        for number, line in list(code_blocks(text)) + spans:
            for name, options in helped.items():
                for option in command_options(line, name):
                    uses += 1
                    if option not in options and not (name == "skimbrel" and option in QT_OPTIONS):
                        faults.append("%s:%d: %s is given %s, which %s --help does not print"
                                      % (where, number, name, option, name))
    man = os.path.join(root, "data", "man")
    for page in sorted(os.path.join(man, n) for n in os.listdir(man) if n.endswith(".1")):
        where = os.path.relpath(page, root)
        for number, line in man_examples(page):
            for name, options in helped.items():
                for option in command_options(line, name):
                    uses += 1
                    if option not in options:
                        faults.append("%s:%d: %s is given %s, which %s --help does not print"
                                      % (where, number, name, option, name))
    if uses == 0:
        faults.append("no option found in a code block: the pages were not read")
    return faults


def check_options(program, page, doc):
    faults = []
    name = os.path.basename(program)
    helped = help_options(program)
    tagged = man_options(page)
    if not helped:
        return ["%s --help: no option found" % name]
    if not tagged:
        return ["%s: no option in OPTIONS" % os.path.basename(page)]
    man = os.path.basename(page)
    for option, spec in sorted(helped.items()):
        if option not in tagged:
            faults.append("%s: %s of %s --help is not in OPTIONS" % (man, option, name))
        elif tagged[option] != spec:
            faults.append("%s: OPTIONS writes '%s', %s --help writes '%s'"
                          % (man, tagged[option], name, spec))
    for option in sorted(set(tagged) - set(helped)):
        faults.append("%s: OPTIONS describes %s, which %s --help does not print"
                      % (man, option, name))
    with open(doc, encoding="utf-8") as f:
        text = f.read().replace("\\|", "|")  # a | inside a table cell
    where = "/".join(doc.split(os.sep)[-2:])
    for option, spec in sorted(helped.items()):
        # A short name is looked for only when it has no long one.
        if not option.startswith("--") and re.search(r"(?<![\w-])--\w", spec):
            continue
        argument = spec[list(re.finditer(OPTION, spec))[-1].end():].strip()
        pattern = r"(?<![\w-])%s(?![\w-])" % re.escape(option)
        if argument:
            pattern += r"\s+" + re.escape(argument)
        if not re.search(pattern, text):
            faults.append("%s: does not describe %s%s of %s --help"
                          % (where, option, " " + argument if argument else "", name))
    return faults + check_exit_codes(page, doc, text)


def main(argv):
    if len(argv) == 3 and argv[1] == "links":
        faults = check_links(argv[2])
    elif len(argv) >= 4 and argv[1] == "examples":
        faults = check_examples(argv[2], argv[3:])
    elif len(argv) >= 5 and argv[1] == "options" and (len(argv) - 2) % 3 == 0:
        faults = []
        for i in range(2, len(argv), 3):
            faults += check_options(*argv[i:i + 3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
