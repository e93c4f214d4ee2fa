// Large listings read in stages, so that a large folder is drawn before its whole text is parsed.
// The host writes a listing as [{"name":...},{"name":...}]: the places where its entries start are
// found at once (the text "},{" followed by "name": never occurs inside a JSON string, whose
// quotes are escaped), the entries drawn are parsed one by one, and the rest in short slices
// between frames. Parsing every slice reads the whole text, so an unreadable text still ends as
// an empty list. State: none beyond each StagedListing. folderview.js calls stagedListing.
"use strict";

const STAGED_FROM_CHARS = 1 << 18;  // shorter texts are parsed whole at once
const ENTRY_GAP = '},{"name":';
const SLICE_ENTRIES = 512;

// A staged reading of a listing's text, or null when it is short or not in the host's form.
function stagedListing(text) {
  if (typeof text !== "string" || text.length < STAGED_FROM_CHARS) return null;
  if (!text.startsWith('[{"name":') || !text.endsWith("}]")) return null;
  const starts = [1];
  for (let at = text.indexOf(ENTRY_GAP, 1); at >= 0; at = text.indexOf(ENTRY_GAP, at + ENTRY_GAP.length)) starts.push(at + 2);
  return new StagedListing(text, starts);
}

class StagedListing {
  constructor(text, starts) {
    this.text = text;
    this.starts = starts;
    this.count = starts.length;
    this.items = new Array(starts.length);
    this.next = 0;         // every entry before it is parsed
    this.failed = false;   // some part of the text is no JSON: the listing reads as empty
  }

  get done() { return this.failed || this.next >= this.count; }

  // Where entry i's text ends (its comma or the closing bracket).
  end(i) { return i + 1 < this.count ? this.starts[i + 1] - 1 : this.text.length - 1; }

  // Entry i, parsed now if it is not yet. An entry whose text is unreadable fails the listing and
  // reads as an empty file entry until the listing is drawn again.
  at(i) {
    let e = this.items[i];
    if (e !== undefined || !(i >= 0 && i < this.count)) return e;
    if (!this.failed) {
      try { e = JSON.parse(this.text.slice(this.starts[i], this.end(i))); } catch (err) { this.fail(); }
    }
    if (!e || typeof e !== "object") {
      this.fail();
      return { name: "", path: "", is_dir: false, size: 0, mtime: 0, hidden: false };
    }
    this.items[i] = e;
    return e;
  }

  // Parses the entries after those parsed so far, in slices, until `budgetMs` have gone by (all of
  // them when it is Infinity). Entries parsed before, being drawn, keep their objects.
  parseSome(budgetMs) {
    const t0 = performance.now();
    while (!this.done) {
      const from = this.next;
      const to = budgetMs === Infinity ? this.count : Math.min(this.count, from + SLICE_ENTRIES);
      let list = null;
      try { list = JSON.parse("[" + this.text.slice(this.starts[from], this.end(to - 1)) + "]"); } catch (err) { list = null; }
      if (!Array.isArray(list) || list.length !== to - from) { this.fail(); break; }
      for (let k = 0; k < list.length; k++) if (this.items[from + k] === undefined) this.items[from + k] = list[k];
      this.next = to;
      if (performance.now() - t0 >= budgetMs) break;
    }
    if (this.done) { this.text = null; this.starts = null; }
    return this.done;
  }

  // The whole list: every entry, or none when the text turned out unreadable.
  all() {
    this.parseSome(Infinity);
    return this.failed ? [] : this.items;
  }

  fail() {
    this.failed = true;
    this.items = [];
    this.text = null;
    this.starts = null;
  }
}
