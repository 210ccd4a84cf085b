"""What Python's subprocess hands runwait for a list of arguments, and what
cmd then receives: each row's list is turned into a command line by
Python's own subprocess.list2cmdline, as subprocess.run does on Windows,
and printed with the text runwait must give its interpreter after /C (its
rules: blanks split words outside double quotes, a quote only groups, a
backslash is an ordinary character, and the words are joined with nothing
between). The Wine test recipes.python_subprocess_argument_lists starts
runwait with each line and wants that text; docs/recipes.md gives the same
rows.

  python3 tests/recipes/python-lines.py <python-lines.txt>   (name TAB line TAB text)
"""
import subprocess
import sys

ROWS = [
    # what, subprocess's list after runwait's path, what cmd receives after /C
    ("a word with spaces", ["echo hello world"], "echo hello world"),
    ("three words", ["echo", "hello", "world"], "echohelloworld"),
    ("&& inside a word", ["echo a && echo b"], "echo a && echo b"),
    ("a trailing backslash", ["dir C:\\Program Files\\"], "dir C:\\Program Files\\\\"),
    ("a word holding a double quote", ['echo say "hi"'], "echo say \\hi\\"),
]

with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as out:
    for what, words, text in ROWS:
        out.write("\t".join([what, subprocess.list2cmdline(["runwait.exe"] + words), text]) + "\n")
