#!/usr/bin/env python3
"""Renders docs/user-guide.md into one HTML page for the Windows packages, with Python-Markdown
(Debian's python3-markdown): the page and the pictures it shows go into OUT_DIR. Links to the
other documents of the source tree, which the Windows packages do not carry, become plain text;
a link within the page to a heading that does not exist fails the build, as does a picture that
is missing.
    user-guide-html.py GUIDE.md OUT_DIR TITLE
"""
import html
import os
import re
import shutil
import sys

import markdown


def main():
    guide, out_dir, title = sys.argv[1], sys.argv[2], sys.argv[3]
    source_dir = os.path.dirname(os.path.abspath(guide))
    with open(guide, encoding="utf-8") as f:
        text = f.read()

    converter = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "sane_lists"],
                                  extension_configs={"toc": {"slugify": github_slug}})
    body = converter.convert(text)

    ids = set(re.findall(r'\sid="([^"]+)"', body))
    problems = []

    def link(match):
        href, inner = match.group(1), match.group(2)
        if href.startswith("#"):
            if href[1:] not in ids:
                problems.append("a link to #%s, a heading the guide does not have" % href[1:])
            return match.group(0)
        if re.match(r"[a-z]+:", href):
            return match.group(0)
        return inner  # another document of the source tree: not in the package

    body = re.sub(r'<a href="([^"]*)">(.*?)</a>', link, body, flags=re.S)

    os.makedirs(out_dir, exist_ok=True)
    for picture in sorted(set(re.findall(r'<img alt="[^"]*" src="([^"]+)"', body))):
        path = os.path.join(source_dir, picture)
        if "/" in picture or not os.path.isfile(path):
            problems.append("the picture %s is not in %s" % (picture, source_dir))
            continue
        shutil.copyfile(path, os.path.join(out_dir, picture))

    if problems:
        for problem in problems:
            print("user-guide-html: %s: %s" % (guide, problem), file=sys.stderr)
        sys.exit(1)

    page = PAGE.format(title=html.escape(title), body=body)
    with open(os.path.join(out_dir, "user-guide.html"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(page)


def github_slug(value, separator):
    """The heading ids GitHub gives, which the guide's own links use."""
    value = re.sub(r"[^\w\- ]", "", value.strip().lower())
    return value.replace(" ", separator)


PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: "Segoe UI", sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; color: #222; }}
code, pre {{ font-family: Consolas, monospace; background: #f3f3f3; }}
pre {{ padding: 0.6em; overflow-x: auto; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #bbb; padding: 0.3em 0.5em; vertical-align: top; text-align: left; }}
img {{ max-width: 100%; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""

if __name__ == "__main__":
    main()
