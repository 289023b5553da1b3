"""Prints the value of "Int Seq" in the instrument state a Standalone settings file keeps ("none"
without a state) and how many states the file holds: "<value> (<n> states)".
    saved_int_seq.py <settings file>"""
import re
import sys
import xml.etree.ElementTree as ET

try:
    root = ET.parse(sys.argv[1]).getroot()
except (OSError, ET.ParseError) as error:
    print("none (no settings: %s)" % error.__class__.__name__)
    sys.exit()
states = [v for v in root.iter("VALUE") if v.get("name") == "filterState"]
if not states:
    print("none (no state)")
    sys.exit()
# JUCE's MemoryBlock::toBase64Encoding: "<size>.<six bits a character, lowest bits first>".
size, _, text = states[0].get("val", "").partition(".")
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
number = 0
for i, c in enumerate(text):
    number |= table.index(c) << (6 * i)
data = (number & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")
# The chunk: a magic word, the text's length, the state document.
length = int.from_bytes(data[4:8], "little")
document = data[8:8 + length].decode("utf-8", "replace")
found = re.search(r'<param name="Int Seq" value="([^"]*)"', document)
print("%s (%d states)" % (found.group(1) if found else "absent", len(states)))
