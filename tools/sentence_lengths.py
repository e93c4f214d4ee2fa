#!/usr/bin/env python3
# Sentence lengths in words of a Markdown file's prose: code blocks, tables and headings are left
# out; each paragraph and each list item is its own run of sentences.
import re, statistics, sys

text = re.sub(r"```.*?```", "", open(sys.argv[1]).read(), flags=re.S)
blocks, cur = [], []
for line in text.splitlines():
    s = line.strip()
    if not s or s.startswith(("|", "#")) or re.match(r"([-*+]|\d+\.)\s", s):
        if cur: blocks.append(" ".join(cur))
        cur = [re.sub(r"^([-*+]|\d+\.)\s+", "", s)] if s and not s.startswith(("|", "#")) else []
    else:
        cur.append(s)
if cur: blocks.append(" ".join(cur))
lengths = []
for b in blocks:
    b = re.sub(r"`[^`]*`", "X", b)
    for sentence in re.split(r"(?<=[.!?])\s+(?=[A-Z`(\"“X])", b):
        words = len(sentence.split())
        if words >= 3: lengths.append(words)
lengths.sort()
print(f"{sys.argv[1]}: {len(lengths)} sentences, median {statistics.median(lengths)} words, "
      f"90th percentile {lengths[int(len(lengths) * 0.9)]}, longest {lengths[-1]}, over 40: {sum(l > 40 for l in lengths)}")
if len(sys.argv) > 2:
    for b in blocks:
        for sentence in re.split(r"(?<=[.!?])\s+(?=[A-Z`(\"“X])", b):
            if len(sentence.split()) > int(sys.argv[2]): print(len(sentence.split()), "::", sentence[:90])
