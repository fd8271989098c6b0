#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a deterministic synthetic site for the copy benchmark.

The site has N pages in nested directories (each directory has an index page, linked only in its
directory form "dir/"), F links per page, images, background images and style sheets, written in
the varied ways real pages write references. Half of a page's links (B = ceil(F/2)) build a tree:
page k links the pages B*k+1 .. B*k+B, so every file is reachable breadth-first from /index.html;
the other links go to random pages, as the navigation of a real site leads back to known ones.

Next to the site it writes manifest.txt: one line per file a complete copy holds (the path below
the site root), the root's index.html first.
"""

import argparse
import os
import posixpath
import random
import sys

WORDS = (
    "harbour lantern meadow copper orchard signal ribbon quarry timber velvet walnut"
    " beacon cinder falcon garnet hollow island juniper kettle ledger marble nectar"
    " pebble quiver raven saddle thistle umber vessel willow yonder zephyr anchor"
).split()

PAGES_PER_DIR = 40
SUBDIRS_PER_SECTION = 6


class Site:
    def __init__(self, pages, links, images, backgrounds, styles, seed):
        self.rng = random.Random(seed)
        self.links = links
        self.pages = self._page_paths(pages)
        self.images = [self._asset_path("img", j, "gif" if j % 3 else "png") for j in range(images)]
        self.backgrounds = [f"img/bg/bg{j:03d}.jpg" for j in range(backgrounds)]
        self.styles = [f"css/s{j:03d}.css" if j % 2 else f"s{j % 7:02d}/style{j:03d}.css"
                       for j in range(styles)]

    @staticmethod
    def _dirs():
        yield ""
        section = 0
        while True:
            yield f"s{section:02d}/"
            for sub in range(SUBDIRS_PER_SECTION):
                yield f"s{section:02d}/t{sub:02d}/"
            section += 1

    def _page_paths(self, count):
        paths = []
        for directory in self._dirs():
            for j in range(PAGES_PER_DIR):
                if len(paths) == count:
                    return paths
                paths.append(directory + ("index.html" if j == 0 else f"p{len(paths):06d}.html"))
        return paths

    @staticmethod
    def _asset_path(kind, j, ext):
        if j % 4 == 0:
            return f"{kind}/i{j:05d}.{ext}"
        return f"s{j % 11:02d}/{kind}/i{j:05d}.{ext}"

    @staticmethod
    def link_target(path):
        """The address text that names a page: directory form for index pages."""
        if path == "index.html":
            return "/index.html"
        if path.endswith("/index.html"):
            return path[: -len("index.html")]
        return path

    def reference(self, page, target, k, unquoted=False):
        """Writes target (a path below the root) as seen from page, in one of several forms.

        An unquoted value is always relative: one of the peers stops reading a page at an
        unquoted value that begins with '/', and the site is meant to be copied whole by all.
        """
        here = posixpath.dirname(page)
        if target.startswith("/"):
            absolute = target
        else:
            absolute = "/" + target
        form = k % 5
        if not unquoted and (form == 0 or (absolute == "/index.html" and form != 1)):
            return absolute
        relative = posixpath.relpath(absolute, "/" + here if here else "/")
        if absolute.endswith("/"):
            relative += "/"
        return relative

    def _anchor(self, page, target, k):
        style = k % 6
        ref = self.reference(page, self.link_target(target), k, unquoted=style == 2)
        label = " ".join(self.rng.choice(WORDS) for _ in range(2))
        if style == 0:
            return f'<a href="{ref}">{label}</a>'
        if style == 1:
            return f"<a href='{ref}' title='{label}'>{label}</a>"
        if style == 2:
            return f"<a href={ref} class=nav>{label}</a>"
        if style == 3:
            return f'<A HREF="{ref}#part{k}">{label}</A>'
        if style == 4:
            return f'<a class="x" href = "{ref}" target=_self>{label}</a>'
        return f'<li><a\n   href="{ref}">{label}</a></li>'

    def _paragraph(self):
        words = [self.rng.choice(WORDS) for _ in range(self.rng.randint(40, 120))]
        if self.rng.random() < 0.2:
            words.insert(len(words) // 2, "a &lt; b and c > d")
        return "<p>" + " ".join(words) + ".</p>"

    def page_html(self, index):
        rng = self.rng
        page = self.pages[index]
        n = len(self.pages)
        branch = (self.links + 1) // 2
        targets = [c for c in range(branch * index + 1, branch * index + branch + 1) if c < n]
        while len(targets) < self.links:
            targets.append(rng.randrange(n))
        rng.shuffle(targets)

        parts = ["<!DOCTYPE html>", "<html>", "<head>", '<meta charset="utf-8">',
                 f"<title>Page {index}</title>"]
        style = self.styles[index % len(self.styles)]
        parts.append(f'<link rel="stylesheet" type="text/css" href="{self.reference(page, style, index)}">')
        if index % 3 == 0:
            other = self.styles[rng.randrange(len(self.styles))]
            parts.append(f"<link rel=stylesheet href={self.reference(page, other, index + 1, True)} media=all>")
        parts.append("<script>var n = 1; if (n < 2) { n = 3; }</script>")
        parts.append("</head>")
        if self.backgrounds and index % 4 == 1:
            bg = self.backgrounds[index % len(self.backgrounds)]
            parts.append(f'<body background="{self.reference(page, bg, index)}">')
        else:
            parts.append("<body>")
        parts.append(f"<!-- page {index} of {n} -->")
        parts.append(f"<h1>Page {index}</h1>")

        images = []
        if self.images:
            images.append(self.images[index % len(self.images)])
            if index % 2 == 0:
                images.append(self.images[rng.randrange(len(self.images))])
        if self.backgrounds and index < len(self.backgrounds):
            images.append(self.backgrounds[index])
        if self.styles and index < len(self.styles):
            parts.append(f'<link rel="stylesheet" href="{self.reference(page, self.styles[index], index)}">')

        items = []
        for k, target in enumerate(targets):
            items.append(self._anchor(page, self.pages[target], index + k))
            if k % 3 == 2:
                items.append(self._paragraph())
        for k, image in enumerate(images):
            ref = self.reference(page, image, index + k, unquoted=k % 2 == 1)
            if k % 2:
                items.insert(k, f"<img src={ref} alt=pic width=16>")
            else:
                items.insert(k, f'<img alt="figure" src="{ref}" height="16">')
        parts.extend(items)
        parts.append(self._paragraph())
        parts.append("</body>")
        parts.append("</html>")
        return "\n".join(parts) + "\n"

    def style_css(self, j):
        rules = []
        for k in range(self.rng.randint(20, 60)):
            rules.append(f".c{j}_{k} {{ margin: {k}px; color: #{self.rng.randrange(1 << 24):06x}; }}")
        return "\n".join(rules) + "\n"

    def image_bytes(self, j, ext):
        size = self.rng.randint(600, 12000)
        head = {"gif": b"GIF89a", "png": b"\x89PNG\r\n\x1a\n", "jpg": b"\xff\xd8\xff\xe0"}[ext]
        return head + self.rng.randbytes(size)

    def files(self):
        """Yields (path, bytes) for every file of the site, pages first."""
        for index, _ in enumerate(self.pages):
            yield self.pages[index], self.page_html(index).encode()
        for j, path in enumerate(self.styles):
            yield path, self.style_css(j).encode()
        for j, path in enumerate(self.images):
            yield path, self.image_bytes(j, path.rsplit(".", 1)[1])
        for j, path in enumerate(self.backgrounds):
            yield path, self.image_bytes(j, "jpg")


def generate(out, pages, links, images=None, backgrounds=None, styles=None, seed=1):
    """Writes the site to out/site and its list of files to out/manifest.txt; returns the list."""
    if images is None:
        images = max(1, pages // 5)
    if backgrounds is None:
        backgrounds = max(1, pages // 100)
    if styles is None:
        styles = max(2, pages // 100)
    site = Site(pages, links, images, backgrounds, styles, seed)
    root = os.path.join(out, "site")
    manifest = []
    for path, data in site.files():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        manifest.append(path)
    if len(set(manifest)) != len(manifest):
        raise RuntimeError("generator produced a path twice")
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    return manifest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="folder to write site/ and manifest.txt into")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--links", type=int, default=10, help="links per page")
    parser.add_argument("--images", type=int, help="default: pages / 5")
    parser.add_argument("--backgrounds", type=int, help="default: pages / 100")
    parser.add_argument("--styles", type=int, help="default: pages / 100, at least 2")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.pages < 1 or args.links < 1:
        parser.error("--pages and --links must be at least 1")
    manifest = generate(args.out, args.pages, args.links, args.images, args.backgrounds,
                        args.styles, args.seed)
    print(f"{len(manifest)} files in {os.path.join(args.out, 'site')}")


if __name__ == "__main__":
    sys.exit(main())
