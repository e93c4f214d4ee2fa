// A small valid PDF with one line of Helvetica text on each page; `extra` objects go in before
// the font, `pad` bytes of comment before the cross-reference table (a file pdf.js must read in
// more than one piece), `catalog` more keys of the catalog.
"use strict";

function makePdf(lines, { extra = [], pad = 0, catalog = "" } = {}) {
  const n = lines.length;
  const objs = [`<< /Type /Catalog /Pages 2 0 R ${catalog} >>`, `<< /Type /Pages /Kids [${lines.map((_, i) => `${3 + i * 2} 0 R`).join(" ")}] /Count ${n} >>`];
  const font = 3 + n * 2 + extra.length;
  lines.forEach((text, i) => {
    const content = `BT /F1 24 Tf 72 700 Td (${text}) Tj ET`;
    objs.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${4 + i * 2} 0 R /Resources << /Font << /F1 ${font} 0 R >> >> >>`);
    objs.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  });
  objs.push(...extra, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  let out = "%PDF-1.4\n";
  const offsets = [];
  objs.forEach((o, i) => { offsets.push(out.length); out += `${i + 1} 0 obj\n${o}\nendobj\n`; });
  for (let left = pad; left > 0; left -= 100) out += "%" + "x".repeat(Math.min(98, left)) + "\n";
  const xref = out.length;
  out += `xref\n0 ${objs.length + 1}\n0000000000 65535 f \n` + offsets.map((o) => String(o).padStart(10, "0") + " 00000 n \n").join("");
  out += `trailer\n<< /Size ${objs.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

module.exports = { makePdf };
