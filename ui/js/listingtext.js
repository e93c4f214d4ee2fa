// Large listings read in stages, so that a large folder is drawn before its whole text is parsed.
// The host writes a listing as [{"name":...},{"name":...}]: the places where its entries start are
// found at once (the text "},{" followed by "name": never occurs inside a JSON string, whose
// quotes are escaped), the entries drawn are parsed one by one, and the rest in short slices
// between frames. Every entry is parsed from its own stretch of the text (a stretch of one part
// shares the part's characters; only commas lie between the stretches), so parsing every entry
// reads the whole text and an unreadable text still ends as an empty list. A text that came in
// parts is read in its parts (bridge.js's __textParts), never joined into one flat string, and
// each part is let go once the entries in it are parsed. The parsed entries go into an
// EntryStore (entrystore.js), by column, and the objects JSON.parse made are let go as well.
// State: none beyond each StagedListing. folderview.js calls stagedListing.
"use strict";

const STAGED_FROM_CHARS = 1 << 18;  // shorter texts are parsed whole at once
const ENTRY_GAP = '},{"name":';
const SLICE_ENTRIES = 512;

// A staged reading of a listing's text, or null when it is short or not in the host's form.
function stagedListing(text) {
  if (typeof text !== "string" || text.length < STAGED_FROM_CHARS) return null;
  const parts = (typeof window.__textParts === "function" && window.__textParts(text)) || [text];
  const last = parts[parts.length - 1];
  const tail = last.length >= 2 || parts.length < 2 ? last : parts[parts.length - 2].slice(-1) + last;
  if (!parts[0].startsWith('[{"name":') || !tail.endsWith("}]")) return null;
  const offsets = [0];
  for (let p = 0; p < parts.length; p++) offsets.push(offsets[p] + parts[p].length);
  const starts = [1];
  for (let p = 0; p < parts.length; p++) {
    const part = parts[p];
    for (let at = part.indexOf(ENTRY_GAP, p ? 0 : 1); at >= 0; at = part.indexOf(ENTRY_GAP, at + ENTRY_GAP.length)) starts.push(offsets[p] + at + 2);
    // A gap cut by the end of this part: looked for in the last characters joined to the next part's first.
    if (p + 1 < parts.length) {
      const keep = Math.min(ENTRY_GAP.length - 1, part.length);
      const seam = part.slice(part.length - keep) + parts[p + 1].slice(0, ENTRY_GAP.length - 1);
      for (let at = seam.indexOf(ENTRY_GAP); at >= 0 && at < keep; at = seam.indexOf(ENTRY_GAP, at + 1)) {
        if (at + ENTRY_GAP.length > keep) starts.push(offsets[p] + part.length - keep + at + 2);
      }
    }
  }
  return new StagedListing(parts, offsets, starts);
}

// The first entries (at most `max`) that lie whole in the first part of a listing's text, parsed;
// null when the part holds none or is not in the host's form.
function firstEntriesOf(part, max) {
  if (typeof part !== "string" || !part.startsWith('[{"name":')) return null;
  let end = -1;
  for (let at = part.indexOf(ENTRY_GAP, 1), n = 1; at >= 0 && n <= max; at = part.indexOf(ENTRY_GAP, at + ENTRY_GAP.length), n++) end = at;
  if (end < 0) return null;
  try {
    const list = JSON.parse(part.slice(0, end + 1) + "]");
    return Array.isArray(list) && list.every(isObject) ? list : null;
  } catch (e) {
    return null;
  }
}

function isObject(v) { return typeof v === "object" && v !== null; }

class StagedListing {
  // `parts`: the text's parts in order, `offsets[p]` where part p starts in the whole text (one
  // more at the end: its length), `starts[i]` where entry i starts.
  constructor(parts, offsets, starts) {
    this.parts = parts;
    this.offsets = offsets;
    this.starts = starts;
    this.count = starts.length;
    this.store = new EntryStore(starts.length);  // the entries parsed in order: `next` of them
    this.ahead = new Map();  // index -> entry parsed on its own (it was drawn) before the slices reached it
    this.failed = false;     // some part of the text is no JSON: the listing reads as empty
  }

  get next() { return this.store.count; }

  get done() { return this.failed || this.next >= this.count; }

  // Where entry i's text ends in the whole text (its comma or the closing bracket).
  end(i) { return i + 1 < this.count ? this.starts[i + 1] - 1 : this.offsets[this.offsets.length - 1] - 1; }

  // The part that holds the character at `at` of the whole text.
  partAt(at) {
    let lo = 0, hi = this.parts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.offsets[mid] <= at) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  // The whole text from `from` to `to` (`to` not included), taken from the parts that hold it.
  textOf(from, to) {
    let p = this.partAt(from), s = "";
    while (from < to) {
      const partEnd = this.offsets[p + 1];
      s += this.parts[p].slice(from - this.offsets[p], Math.min(to, partEnd) - this.offsets[p]);
      from = partEnd;
      p++;
    }
    return s;
  }

  // Entry i, parsed now if it is not yet. An entry whose text is unreadable fails the listing and
  // reads as an empty file entry until the listing is drawn again.
  at(i) {
    if (!(i >= 0 && i < this.count)) return undefined;
    if (i < this.next) return this.store.at(i);
    const empty = { name: "", path: "", is_dir: false, size: 0, mtime: 0, hidden: false };
    if (this.failed) return empty;
    let e = this.ahead.get(i);
    if (e === undefined) {
      e = this.parseEntry(i);
      if (e === null) { this.fail(); return empty; }
      this.ahead.set(i, e);
    }
    return e;
  }

  // Entry k parsed from its text, or null when that is no JSON object.
  parseEntry(k) {
    const from = this.starts[k], to = this.end(k), p = this.partAt(from);
    let e = null;
    try {
      e = JSON.parse(to <= this.offsets[p + 1] ? this.parts[p].slice(from - this.offsets[p], to - this.offsets[p]) : this.textOf(from, to));
    } catch (err) { e = null; }
    return isObject(e) ? e : null;
  }

  // The end of the slice of entries parsed together from `from`: at most SLICE_ENTRIES (all of
  // them when `whole`), and only entries in the part that holds entry `from`, so that a slice is
  // cut out of one part; an entry that runs over into the next part is a slice of its own.
  sliceEnd(from, whole) {
    let to = whole ? this.count : Math.min(this.count, from + SLICE_ENTRIES);
    const p = this.partAt(this.starts[from]);
    const partEnd = this.offsets[p + 1];
    if (this.end(to - 1) < partEnd) return to;
    let lo = from, hi = to - 1;  // the last entry that ends inside part p, if any
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.end(mid) < partEnd) lo = mid; else hi = mid - 1;
    }
    return this.end(lo) < partEnd ? lo + 1 : from + 1;
  }

  // Parses the entries after those parsed so far, in slices, until `budgetMs` have gone by (all of
  // them when it is Infinity). A part is let go once every entry in it is parsed.
  parseSome(budgetMs) {
    const t0 = performance.now();
    while (!this.done) {
      const from = this.next;
      const to = this.sliceEnd(from, budgetMs === Infinity);
      let k = from;
      for (let e; k < to && (e = this.parseEntry(k)) !== null; k++) this.store.add(e);
      if (k < to) { this.fail(); break; }
      if (this.ahead.size) for (let k = from; k < to; k++) this.ahead.delete(k);
      const parsedTo = this.next < this.count ? this.starts[this.next] : Infinity;
      for (let p = this.partAt(this.starts[from]); p < this.parts.length && this.offsets[p + 1] <= parsedTo; p++) this.parts[p] = null;
      if (performance.now() - t0 >= budgetMs) break;
    }
    if (this.done) { this.parts = null; this.starts = null; this.ahead = null; }
    return this.done;
  }

  fail() {
    this.failed = true;
    this.store = new EntryStore(0);
    this.ahead = null;
    this.parts = null;
    this.starts = null;
  }
}
