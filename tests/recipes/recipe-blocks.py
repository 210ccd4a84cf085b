"""The recipes of docs/recipes.md and the README's join table, as a reader
pastes them, for the Wine tests to run: each block is found by the comment
on the line before its fence (<!-- recipe: NAME -->), and only what the
document tells the reader to fill is filled, here or by the test: the
command, the folder and runwait's path. A block missing, or one whose
command can no longer be found, fails the build in words, so that a recipe
changed out of its shape is never tested as an older one.

  block or table                 written                 filled here
  <!-- recipe: nsis -->          recipe.nsh              the command of the line that starts
                                                         "$INSTDIR\\runwait.exe", the test's own
  <!-- recipe: wix -->           recipe.wxs              the command after cd /d [INSTALLDIR]&&,
                                                         the test's own
  <!-- recipe: schtasks -->      recipe-schtasks.txt     nothing: the test fills runwait's path,
                                                         the folder and the log
  the shortcut's Target and      recipe-shortcut.txt     nothing: Target, then Start in
  Start in bullets
  the README's join table        join-lines.txt          the line typed TAB what the interpreter
                                                         receives (empty: no /C), a form a line

  python3 tests/recipes/recipe-blocks.py <docs/recipes.md> <README.md> <folder>
"""
import os
import re
import sys

# The test's commands: each writes a line, pauses in the program that the
# installer's environment names (the probe, sleeping), and writes another.
NSIS_COMMAND = "echo command, first>>order.txt&& $3&& echo command, last>>order.txt"
WIX_COMMAND = ("echo command, first&gt;&gt;order.txt&amp;&amp; [PAUSE]&amp;&amp; "
               "echo command, last&gt;&gt;order.txt")
JOIN_HEADER = "| typed | the interpreter receives |"


def fail(words):
    raise SystemExit("recipe-blocks: " + words)


def block(document, name):
    """The lines of the fenced block after <!-- recipe: NAME -->."""
    lines = document.split("\n")
    marker = "<!-- recipe: %s -->" % name
    if marker not in lines:
        fail("docs/recipes.md has no %s" % marker)
    at = lines.index(marker) + 1
    if at >= len(lines) or not lines[at].startswith("```"):
        fail("%s is not followed by a fenced block" % marker)
    body = []
    for line in lines[at + 1:]:
        if line.startswith("```"):
            return body
        body.append(line)
    fail("the block after %s is not closed" % marker)


def filled(lines, pattern, command, what):
    """The lines, the command that PATTERN's second group holds replaced, once."""
    out, found = [], 0
    for line in lines:
        m = re.search(pattern, line)
        if m:
            found += 1
            line = line[:m.start(2)] + command + line[m.end(2):]
        out.append(line)
    if found != 1:
        fail("%s: %d lines hold the command, not 1" % (what, found))
    return out


def bullet(document, name):
    m = re.search(r"^- %s: `([^`]*)`" % re.escape(name), document, re.M)
    if not m:
        fail("docs/recipes.md has no bullet \"- %s: `...`\"" % name)
    return m.group(1)


def join_rows(readme):
    """(the line typed, what the interpreter receives after its path) pairs."""
    lines = readme.split("\n")
    if JOIN_HEADER not in lines:
        fail("the README has no table headed %s" % JOIN_HEADER)
    rows = []
    for line in lines[lines.index(JOIN_HEADER) + 2:]:
        if not line.startswith("|"):
            break
        typed, receives = [c.strip() for c in line.strip().strip("|").split("|")]
        forms = re.findall(r"`(runwait(?: [^`]*)?)`", typed)
        if not forms:
            fail("a join row whose typed cell names no runwait line: %s" % line)
        m = re.fullmatch(r"`(/C [^`]*)`", receives)
        text = m.group(1) if m else ""
        if not m and not receives.startswith("nothing"):
            fail("a join row that says neither /C nor nothing: %s" % line)
        rows += [(form, text) for form in forms]
    if not rows:
        fail("the README's join table has no row")
    return rows


def main(recipes, readme, folder):
    document = open(recipes, encoding="utf-8").read()
    os.makedirs(folder, exist_ok=True)
    write = lambda name, lines: open(os.path.join(folder, name), "w", encoding="utf-8",
                                     newline="\n").write("\n".join(lines) + "\n")
    write("recipe.nsh", filled(block(document, "nsis"),
                               r'^(\S+ \'"\$INSTDIR\\runwait\.exe" ")([^"]*)(")', NSIS_COMMAND, "nsis"))
    write("recipe.wxs", filled(block(document, "wix"),
                               r'(ExeCommand="&quot;cd /d \[INSTALLDIR\]&amp;&amp; )(.*?)(&quot;")',
                               WIX_COMMAND, "wix"))
    schtasks = block(document, "schtasks")
    if len(schtasks) != 1:
        fail("the schtasks block is %d lines, not one" % len(schtasks))
    write("recipe-schtasks.txt", schtasks)
    write("recipe-shortcut.txt", [bullet(document, "Target"), bullet(document, "Start in")])
    write("join-lines.txt", ["%s\t%s" % row for row in join_rows(open(readme, encoding="utf-8").read())])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        fail("usage: recipe-blocks.py <docs/recipes.md> <README.md> <folder>")
    main(*sys.argv[1:])
