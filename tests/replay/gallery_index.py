#!/usr/bin/env python3
"""The index of a gallery as a browser reads it, through Python's html.parser:
every line a list item with one link to the web page carrying that line and
its passes, a thumbnail that exists with its size and a text alternative,
the line and the pass count as text; and no script, nothing fetched from
elsewhere, no keyboard order of its own.

    gallery_index.py gyroglyphicon-render
"""
import html.parser
import os
import struct
import subprocess
import sys
import tempfile
import urllib.parse

PASSES = 5000
COUNT = 20


class Index(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.declarations = []
        self.html_attributes = {}
        self.title = ''
        self.items = []
        self.scripts = 0
        self.addresses = []
        self.tabindexes = []
        self.open = []

    def handle_decl(self, declaration):
        self.declarations.append(declaration)

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == 'html':
            self.html_attributes = attributes
        if tag == 'script':
            self.scripts += 1
        if 'tabindex' in attributes:
            self.tabindexes.append(attributes['tabindex'])
        for name in ('src', 'href'):
            if name in attributes:
                self.addresses.append(attributes[name])
        if tag == 'li':
            self.items.append({'links': [], 'images': [], 'text': ''})
        elif tag == 'a' and self.items:
            self.items[-1]['links'].append(attributes.get('href'))
        elif tag == 'img' and self.items:
            self.items[-1]['images'].append(attributes)
        if tag not in ('img', 'meta'):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        if 'title' in self.open:
            self.title += data
        if 'li' in self.open and self.items:
            self.items[-1]['text'] += data


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    assert head[:8] == b'\x89PNG\r\n\x1a\n', path + ' is not a PNG'
    return struct.unpack('>II', head[16:24])


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        gallery = os.path.join(scratch, 'gallery')
        made = subprocess.run([tool, '--quiet', '--random', str(COUNT), '--seed', '99', '--passes', str(PASSES),
                               '--gallery', gallery], capture_output=True, text=True, check=True)
        lines = made.stdout.splitlines()
        assert len(lines) == COUNT, made.stdout
        index = Index()
        with open(os.path.join(gallery, 'index.html'), encoding='utf-8') as f:
            index.feed(f.read())
        index.close()

        assert [d.lower() for d in index.declarations] == ['doctype html'], index.declarations
        assert index.html_attributes.get('lang') == 'en', 'the language is named'
        assert index.title.strip(), 'a title'
        assert index.scripts == 0, 'no script'
        assert index.tabindexes == [], 'the keyboard follows the order of the pictures'
        for address in index.addresses:
            parsed = urllib.parse.urlsplit(address)
            assert not parsed.scheme and not parsed.netloc, 'only files beside the index: ' + address
        assert len(index.items) == COUNT, f'{len(index.items)} items'
        for number, (line, item) in enumerate(zip(lines, index.items), start=1):
            where = f'picture {number} ({line})'
            assert len(item['links']) == 1, where + ': one link'
            page, _, fragment = item['links'][0].partition('#')
            assert page == 'gyroglyphicon.html', where + ': ' + item['links'][0]
            encoded_line, _, passes = fragment.partition('&passes=')
            assert urllib.parse.unquote(encoded_line) == line, where + ': link for ' + encoded_line
            assert encoded_line == urllib.parse.quote(line, safe=''), where + ': blanks as %20 ' + encoded_line
            assert passes == str(PASSES), where + ': passes ' + passes
            assert len(item['images']) == 1, where + ': one thumbnail'
            image = item['images'][0]
            assert image.get('alt', '').strip() == f'Picture {number}', where + ': its text alternative'
            path = os.path.join(gallery, image['src'])
            assert os.path.isfile(path), where + ': ' + image['src'] + ' is there'
            assert png_size(path) == (int(image['width']), int(image['height'])), where + ': its size'
            text = ' '.join(item['text'].split())
            assert line in text and f'{PASSES} passes' in text, where + ': the text ' + text
    print(f'gallery index: {COUNT} pictures, each linked with its line and passes')


if __name__ == '__main__':
    main()
