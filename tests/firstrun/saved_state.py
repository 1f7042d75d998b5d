#!/usr/bin/env python3
"""Reads or rewrites the bank path ("sf2Path") in the plug-in state that the
standalone wrapper keeps in its settings file.

The wrapper stores the state as the value "filterState": JUCE's own base-64
form ("<size>.<characters>", 6 bits per character, least significant bits
first) of the processor's XML-to-binary block ("VC2!", the XML length as a
32-bit little-endian number, the XML text, a zero byte).

    saved_state.py read SETTINGS          prints the saved sf2Path
    saved_state.py write SETTINGS PATH    sets it to PATH
"""
import re
import sys
from xml.sax.saxutils import quoteattr

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
FILTER_STATE = re.compile(r'(<VALUE name="filterState" val=")(\d+)\.([^"]*)(")')
BANK_PATH = re.compile(r'sf2Path=("[^"]*"|\'[^\']*\')')


def decode(size, chars):
    number = 0
    for i, c in enumerate(chars):
        number |= TABLE.index(c) << (6 * i)
    return (number & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def encode(data):
    number = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(TABLE[(number >> (6 * i)) & 63] for i in range(count)))


def state_xml(settings):
    match = FILTER_STATE.search(settings)
    if match is None:
        sys.exit("no saved plug-in state (filterState) in the settings file")
    block = decode(int(match.group(2)), match.group(3))
    if block[:4] != b"VC2!":
        sys.exit("the saved state is not an XML block")
    length = int.from_bytes(block[4:8], "little")
    return match, block[8:8 + length].decode("utf-8")


def unescape(value):
    return (value[1:-1].replace("&quot;", '"').replace("&apos;", "'")
            .replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))


def main():
    command, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as f:
        settings = f.read()
    match, xml = state_xml(settings)

    if command == "read":
        found = BANK_PATH.search(xml)
        print(unescape(found.group(1)) if found else "")
        return

    new_attribute = "sf2Path=" + quoteattr(sys.argv[3])
    xml = BANK_PATH.sub(lambda _: new_attribute, xml, count=1) if BANK_PATH.search(xml) \
        else xml.replace("<PARAMS", "<PARAMS " + new_attribute, 1)
    text = xml.encode("utf-8")
    block = b"VC2!" + len(text).to_bytes(4, "little") + text + b"\0"
    value = encode(block)
    settings = settings[:match.start()] + match.group(1) + value + match.group(4) + settings[match.end():]
    with open(path, "w", encoding="utf-8") as f:
        f.write(settings)


if __name__ == "__main__":
    main()
