// peer_sheetjs.js FILE [RUNS]: SheetJS reads the workbook and every cell of
// the first sheet with its formatted text; prints the best time.
const XLSX = require('xlsx');

const path = process.argv[2];
const runs = Number(process.argv[3] || 1);
let best = Infinity;
let cells = 0;
let checksum = 0;
for (let r = 0; r < runs; ++r) {
  const t0 = process.hrtime.bigint();
  const wb = XLSX.readFile(path);
  const ws = wb.Sheets[wb.SheetNames[0]];
  cells = 0;
  checksum = 0;
  for (const key of Object.keys(ws)) {
    if (key[0] === '!') continue;
    const c = ws[key];
    const text = c.w !== undefined ? c.w : String(c.v);
    cells += 1;
    checksum += text.length;
  }
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (ms < best) best = ms;
}
console.log(`${best.toFixed(1)} ms  cells ${cells}  checksum ${checksum}`);
