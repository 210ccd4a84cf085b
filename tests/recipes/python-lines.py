"""What Python's subprocess hands runwait for a list of arguments, and what
cmd then receives, as docs/recipes.md's table gives them: each row's list is
turned into a command line by Python's own subprocess.list2cmdline, as
subprocess.run does on Windows, and written with the line the table says
Python makes and the text the table says cmd receives after /C (runwait's
rules: blanks split words outside double quotes, a quote only groups, a
backslash is an ordinary character, and the words are joined with nothing
between). The Wine test recipes.python_subprocess_argument_lists wants the
two lines the same, starts runwait with the line and wants that text: a cell
of the table that is wrong fails it.

  table's row                                               written
  | `["echo", "hi"]` | `runwait.exe echo hi` | `/C echohi` |  list, line made, line said, text

  python3 tests/recipes/python-lines.py <docs/recipes.md> <python-lines.txt>
      (what TAB line made TAB line the table says TAB text, a row a line)
"""
import ast
import re
import subprocess
import sys

HEADER = "| the list after runwait's path | the line Python makes | cmd receives |"


def cell(text):
    text = text.strip()
    if not (len(text) >= 2 and text[0] == text[-1] == "`"):
        raise SystemExit("python-lines: a cell that is not code: %r" % text)
    return text[1:-1]


def rows(document):
    lines = document.split("\n")
    if HEADER not in lines:
        raise SystemExit("python-lines: docs/recipes.md has no table headed %s" % HEADER)
    found = []
    for line in lines[lines.index(HEADER) + 2:]:
        if not line.startswith("|"):
            break
        words, made, receives = (cell(c) for c in re.split(r"\s\|\s", line.strip().strip("|")))
        if not receives.startswith("/C "):
            raise SystemExit("python-lines: %r does not begin with /C" % receives)
        found.append((words, ast.literal_eval(words), made, receives[3:]))
    if not found:
        raise SystemExit("python-lines: the table headed %s has no row" % HEADER)
    return found


def main(document, target):
    with open(document, encoding="utf-8") as f:
        table = rows(f.read())
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        for what, words, said, text in table:
            made = subprocess.list2cmdline(["runwait.exe"] + words)
            out.write("\t".join([what, made, said, text]) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
