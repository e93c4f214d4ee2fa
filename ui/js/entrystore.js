// The entries of a large listing kept by column rather than as one object each: the names in an
// array, sizes and dates in number arrays, the flags (folder, hidden, partial download) in a byte
// each, and a path only where it
// is not the folder's path followed by the name. A million entries then cost a name string each,
// not an object, a name and a path. Entries are added in list order; at(i) builds an entry's
// object when it is asked for, with the values JSON.parse gave, and lookups by path compare names.
// State: none beyond each EntryStore. listingtext.js fills one, folderview.js reads it.
"use strict";

const ENTRY_IS_DIR = 1;
const ENTRY_HIDDEN = 2;
const ENTRY_PARTIAL = 4;  // a download not finished yet: the host writes "partial": true
const ENTRY_LINK = 8;     // a link: the host writes "link": true last
const DENSE_PATHS_FROM = 1024;   // paths that differ from prefix + name, kept by index up to here

class EntryStore {
  // `capacity`: how many entries will be added at most.
  constructor(capacity) {
    this.count = 0;
    this.names = [];
    this.sizes = new Float64Array(capacity);
    this.mtimes = new Float64Array(capacity);
    this.flags = new Uint8Array(capacity);
    this.prefix = null;            // an entry's path is prefix + name, except those below
    this.otherPaths = new Map();   // index -> path where it is not prefix + name
    this.paths = null;             // every path, once many differ (a search's hits, say)
    this.odd = null;               // index -> the entry as parsed, where a field has another type
  }

  // Adds the entry parsed from the listing's text.
  add(e) {
    const i = this.count++;
    const regular = typeof e.name === "string" && typeof e.path === "string" && typeof e.is_dir === "boolean" &&
      typeof e.size === "number" && typeof e.mtime === "number" && typeof e.hidden === "boolean" &&
      (e.partial === undefined || e.partial === true) && (e.link === undefined || e.link === true);
    if (!regular) {
      (this.odd || (this.odd = new Map())).set(i, e);
      this.names.push(typeof e.name === "string" ? e.name : "");
      if (this.paths !== null) this.paths.push(e.path);
      return;
    }
    const name = e.name, path = e.path;
    this.names.push(name);
    this.sizes[i] = e.size;
    this.mtimes[i] = e.mtime;
    this.flags[i] = (e.is_dir ? ENTRY_IS_DIR : 0) | (e.hidden ? ENTRY_HIDDEN : 0) | (e.partial ? ENTRY_PARTIAL : 0) | (e.link ? ENTRY_LINK : 0);
    if (this.paths !== null) { this.paths.push(path); return; }
    if (this.prefix === null && path.endsWith(name)) this.prefix = path.slice(0, path.length - name.length);
    const prefix = this.prefix;
    if (prefix !== null && path.length === prefix.length + name.length && path.startsWith(prefix) && path.endsWith(name)) return;
    this.otherPaths.set(i, path);
    if (this.otherPaths.size > DENSE_PATHS_FROM && this.otherPaths.size * 4 > this.count) this.keepEveryPath();
  }

  keepEveryPath() {
    const paths = [];
    for (let i = 0; i < this.count; i++) paths.push(this.pathAt(i));
    this.paths = paths;
    this.otherPaths = new Map();
  }

  nameAt(i) { return this.odd !== null && this.odd.has(i) ? this.odd.get(i).name : this.names[i]; }

  pathAt(i) {
    if (this.odd !== null && this.odd.has(i)) return this.odd.get(i).path;
    if (this.paths !== null) return this.paths[i];
    const other = this.otherPaths.size ? this.otherPaths.get(i) : undefined;
    return other !== undefined ? other : this.prefix + this.names[i];
  }

  fileBytesAt(i) {
    if (this.odd !== null && this.odd.has(i)) {
      const e = this.odd.get(i);
      return e.is_dir ? 0 : Number(e.size) || 0;
    }
    return this.flags[i] & ENTRY_IS_DIR ? 0 : this.sizes[i];
  }

  // Entry i as an object of its own; an entry not of the usual form is the object it was parsed as.
  at(i) {
    if (!(i >= 0 && i < this.count)) return undefined;
    if (this.odd !== null && this.odd.has(i)) return this.odd.get(i);
    const f = this.flags[i];
    const e = { name: this.names[i], path: this.pathAt(i), is_dir: (f & ENTRY_IS_DIR) !== 0, size: this.sizes[i], mtime: this.mtimes[i], hidden: (f & ENTRY_HIDDEN) !== 0 };
    if (f & ENTRY_PARTIAL) e.partial = true;
    if (f & ENTRY_LINK) e.link = true;
    return e;
  }

  // Calls fn(i, path) for every entry whose path is in the Set `wanted`, in list order, until fn
  // returns true. A wanted path is matched by its name where it starts with the prefix, so that no
  // entry's path is built to compare it.
  findPaths(wanted, fn) {
    if (wanted.size === 0) return;
    const byName = new Map();
    const prefix = this.paths === null ? this.prefix : null;
    if (prefix !== null) {
      wanted.forEach(function (p) { if (typeof p === "string" && p.startsWith(prefix)) byName.set(p.slice(prefix.length), p); });
    }
    const others = this.otherPaths.size > 0, odd = this.odd, names = this.names;
    if (!others && odd === null && this.paths === null) {
      // Every path is prefix + name: only names are compared, one by one for a single path.
      if (byName.size === 1) {
        const only = byName.entries().next().value, name = only[0], path = only[1];
        for (let i = 0; i < this.count; i++) if (names[i] === name && fn(i, path) === true) return;
        return;
      }
      for (let i = 0; byName.size > 0 && i < this.count; i++) {
        const p = byName.get(names[i]);
        if (p !== undefined && fn(i, p) === true) return;
      }
      return;
    }
    for (let i = 0; i < this.count; i++) {
      let path;
      if (odd !== null && odd.has(i)) path = odd.get(i).path;
      else if (this.paths !== null) path = this.paths[i];
      else if (others && this.otherPaths.has(i)) path = this.otherPaths.get(i);
      else {
        const p = byName.get(names[i]);
        if (p !== undefined && fn(i, p) === true) return;
        continue;
      }
      if (wanted.has(path) && fn(i, path) === true) return;
    }
  }

  // Every entry as an object of its own, in list order.
  all() {
    const list = [];
    for (let i = 0; i < this.count; i++) list.push(this.at(i));
    return list;
  }
}
