// The web page in Debian's chromium, headless, through the ids users' scripts rely on: every
// listing, download and decoding the page shows is compared byte for byte with what the native
// program writes for the same bytes and options; its refusals with the program's messages; and
// it is held to its budget (the module's gzipped size, the time to the first listing, a 1 MB
// file encoded while the page goes on answering) and to its own origin.
//
//   node page_test.mjs WEB_DIR OFFSETDB
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [webDir, offsetdb] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'offsetdb-web-'));
let failures = 0;

function check(condition, what) {
  if (!condition) {
    failures += 1;
    console.log('FAIL: ' + what);
  }
}

// What the program writes for args and input: its output, or the first line of its message.
function native(args, input) {
  const run = spawnSync(offsetdb, args, { input, maxBuffer: 1 << 26 });
  if (run.status === 0) {
    return { bytes: run.stdout };
  }
  return { message: run.stderr.toString('utf8').split('\n')[0] };
}

// The page's refusal: the program's first line without its name and the input's.
function pageMessage(message) {
  return message.replace(/^offsetdb: /, '').replace(/^standard input:(?: )?/, '');
}

// A random text of every kind of character a textarea holds: ASCII, Latin, CJK, emoji, tabs
// and line ends, the bytes past position 256 included.
function randomText(seed, length) {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2147483648);
  const pools = [[0x20, 0x7e], [0xa0, 0x17f], [0x4e00, 0x4fff], [0x1f600, 0x1f64f], [9, 10]];
  let text = '';
  while (text.length < length) {
    const [low, high] = pools[next() % pools.length];
    text += String.fromCodePoint(low + (next() % (high - low + 1)));
  }
  return text;
}

// The page's folder on 127.0.0.1, each request noted.
const requests = [];
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  requests.push(request.url);
  const name = path.join(webDir, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  const file = name.endsWith('/') ? path.join(name, 'index.html') : name;
  if (!file.startsWith(webDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = 'http://127.0.0.1:' + server.address().port;

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  // As root Chromium runs only without its sandbox; a container's small /dev/shm is no room for
  // its shared memory.
  args: ['--disable-dev-shm-usage',
         ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read',
  'clipboard-write', 'clipboard-sanitized-write']);
const page = await browser.newPage();
const elsewhere = [];
const seen = [];  // what the browser asked for, the worker's requests included
page.on('request', (request) => {
  const url = request.url();
  seen.push(url);
  // The icon is an empty data: address, which asks nothing of any origin.
  if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') && url !== 'data:,') {
    elsewhere.push(url);
  }
});
page.on('pageerror', (error) => check(false, 'the page threw ' + error.message));
// When the first listing was shown, from the start of navigation.
await page.evaluateOnNewDocument(() => {
  new MutationObserver((changes, observer) => {
    const listing = document.getElementById('listing');
    if (listing && listing.dataset.done) {
      window.firstListingAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-done'] });
});
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

await page.goto(origin + '/', { waitUntil: 'load' });
await page.waitForFunction(() => document.getElementById('listing').dataset.done === '1');
const firstListing = await page.evaluate(() => window.firstListingAt);
console.log('first listing shown ' + Math.round(firstListing) + ' ms after navigation began');
check(firstListing < 2000, 'the first listing took ' + firstListing + ' ms, more than 2 s');
check(await page.$eval('#listing', (e) => e.textContent) ===
        native(['-s', 'masm', '--cpu', 'x86_64', '-'], 'Hello, world!').bytes.toString('latin1'),
      "the starting form's listing");

const wasm = fs.readFileSync(path.join(webDir, 'offsetdb.wasm'));
const gzipped = zlib.gzipSync(wasm, { level: 9 }).length;
console.log('offsetdb.wasm: ' + wasm.length + ' bytes, ' + gzipped + ' gzipped');
check(gzipped < 150000, 'the module is ' + gzipped + ' bytes gzipped, not under 150,000');

// Waits for the run that the last change asked for: the output's count of runs shown grows.
async function settled(output, before) {
  await page.waitForFunction(
    (id, count) => {
      const element = document.getElementById(id);
      return Number(element.dataset.done || 0) > count && element.getAttribute('aria-busy') === 'false';
    }, {}, output, before);
}
const shownCount = (output) => page.$eval('#' + output, (e) => Number(e.dataset.done || 0));

// Sets the options through the address, as a course's link does.
async function setFragment(fragment) {
  if (await page.evaluate(() => location.hash) === '#' + fragment) {
    return;
  }
  const before = await shownCount('listing');
  await page.evaluate((f) => { location.hash = f; }, fragment);
  await settled('listing', before);
}

async function typeText(text) {
  const before = await shownCount('listing');
  await page.$eval('#text', (element, value) => {
    element.value = value;
    element.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  await settled('listing', before);
}

const state = () => page.evaluate(() => ({
  listing: document.getElementById('listing').textContent,
  error: document.getElementById('error').textContent,
}));

// The selects offer exactly what --list-targets lists, the syntaxes of the chosen processor.
const table = execFileSync(offsetdb, ['--list-targets']).toString().trim().split('\n')
  .map((line) => /^([^ :]+)(?: \([^)]*\))?:([^;]*)/.exec(line))
  .map((m) => ({ cpu: m[1], syntaxes: m[2].trim().split(' ') }));
check(JSON.stringify(await page.$$eval('#cpu option', (os) => os.map((o) => o.value))) ===
        JSON.stringify(table.map((row) => row.cpu)), '#cpu offers the processors listed');
for (const row of [table[0], table.find((r) => r.cpu === '6502')]) {
  const before = await shownCount('listing');
  await page.select('#cpu', row.cpu);
  await settled('listing', before);
  check(JSON.stringify(await page.$$eval('#syntax option', (os) => os.map((o) => o.value))) ===
          JSON.stringify(row.syntaxes), '#syntax offers what ' + row.cpu + ' has');
}

// Every pair, with and without its decoder and --const, over random texts, compared with the
// program; #const offered exactly where the program takes it.
const texts = [randomText(1, 700), randomText(2, 40) + '\n', ''];
let compared = 0;
for (const row of table) {
  for (const syntax of row.syntaxes) {
    for (const decoder of [false, true]) {
      for (const constant of [false, true]) {
        const perLine = [1, 7, 100][compared % 3];
        const label = compared % 2 ? 'msg_' + compared : '';
        await setFragment('cpu=' + row.cpu + '&syntax=' + syntax + (decoder ? '&decoder=1' : '') +
                          (constant ? '&const=1' : '') + (label ? '&label=' + label : '') +
                          '&per-line=' + perLine);
        const pairArgs = ['-s', syntax, '--cpu', row.cpu, ...(decoder ? ['--decoder'] : [])];
        if (!constant) {
          const takesConstant = native([...pairArgs, '--const', '-'], '').bytes !== undefined;
          check(await page.$eval('#const', (e) => e.disabled) === !takesConstant,
                '#const offered for ' + pairArgs.join(' ') + ' as the program takes it');
        }
        for (const text of texts) {
          await typeText(text);
          const args = [...pairArgs, ...(constant ? ['--const'] : []),
                        ...(label ? ['-n', label] : []), '-c', String(perLine), '-'];
          const expected = native(args, Buffer.from(text, 'utf8'));
          const shown = await state();
          const what = args.join(' ') + ', ' + Buffer.byteLength(text) + ' bytes';
          if (expected.bytes) {
            check(shown.listing === expected.bytes.toString('latin1') && shown.error === '',
                  'the listing of ' + what);
          } else {
            check(shown.listing === '' && shown.error === pageMessage(expected.message),
                  'the refusal of ' + what + ': ' + shown.error);
          }
          compared += 1;
        }
      }
    }
  }
}
console.log(compared + ' listings compared with the program');

// A file's exact bytes: CR, CR LF and NUL, which a textarea would not keep.
let uploads = 0;
async function uploadFor(input, output, bytes, name) {
  uploads += 1;  // a file of a new name: choosing the same one again is no change
  const file = path.join(work, uploads + '-' + name);
  fs.writeFileSync(file, bytes);
  const before = await shownCount(output);
  await (await page.$(input)).uploadFile(file);
  await settled(output, before);
  return file;
}
const fileBytes = Buffer.concat([Buffer.from(randomText(3, 300), 'utf8'),
                                 Buffer.from('a\rb\r\nc\0d\n\r\r\n\0', 'latin1')]);
for (const fragment of ['cpu=x86_64&syntax=masm', 'cpu=z80&syntax=sdas&decoder=1']) {
  await setFragment(fragment);
  await uploadFor('#file', 'listing', fileBytes, 'text.bin');
  const [, cpu, syntax] = /cpu=([^&]*)&syntax=([^&]*)/.exec(fragment);
  const expected = native(['-s', syntax, '--cpu', cpu,
                           ...(fragment.includes('decoder') ? ['--decoder'] : []), '-'], fileBytes);
  check((await state()).listing === expected.bytes.toString('latin1'),
        'the listing of a file with CR, CR LF and NUL bytes, ' + fragment);
}
// MASM's lines end in a lone CR, which a browser does not break a line at: a readable view shows
// them as line breaks, #listing keeping the exact bytes.
await setFragment('cpu=x86_64&syntax=masm&per-line=5');
check(await page.$eval('#listing-readable', (e) => e.textContent) ===
        native(['-s', 'masm', '--cpu', 'x86_64', '-c', '5', '-'], fileBytes).bytes
          .toString('latin1').replace(/\r(?!\n)/g, '\n') &&
      await page.$eval('#readable', (e) => !e.hidden), "the readable view of MASM's lone CRs");

// The download: an ordinary one, with exactly the listing's bytes, named after label and syntax.
await setFragment('cpu=x86_64&syntax=masm&label=msg');
// A download's bytes, once the browser has saved them.
async function downloaded(name) {
  const saved = path.join(downloads, name);
  for (let waited = 0; !fs.existsSync(saved) && waited < 5000; waited += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return fs.existsSync(saved) ? fs.readFileSync(saved) : Buffer.alloc(0);
}
const msgListing = native(['-s', 'masm', '--cpu', 'x86_64', '-n', 'msg', '-'], fileBytes).bytes;
await page.click('#download');
check((await downloaded('msg_masm.txt')).equals(msgListing), 'the downloaded listing');
// #copy puts the listing's exact text on the clipboard.
await page.click('#copy');
await page.waitForFunction(() => document.getElementById('listing-status').textContent.startsWith('Copied'));
check(await page.evaluate(() => navigator.clipboard.readText()) === msgListing.toString('latin1'),
      'the copied listing');

// Refusals: a label a tool reserves, a pair the processor lacks, a processor no row names, a
// count out of range; each the program's message, the listing empty, the page still usable.
for (const [fragment, args] of [
  ['cpu=x86_64&syntax=nasm&label=eax', ['-s', 'nasm', '--cpu', 'x86_64', '-n', 'eax', '-']],
  ['cpu=6502&syntax=nasm', ['-s', 'nasm', '--cpu', '6502', '-']],
  ['cpu=z80x&syntax=c', ['-s', 'c', '--cpu', 'z80x', '-']],
  ['cpu=i8086&syntax=nasm&label=9lives', ['-s', 'nasm', '--cpu', 'i8086', '-n', '9lives', '-']],
  ['cpu=avr&syntax=gas&per-line=0', ['-s', 'gas', '--cpu', 'avr', '-c', '0', '-']],
]) {
  await setFragment(fragment);
  const shown = await state();
  const expected = pageMessage(native(args, fileBytes).message);
  check(shown.listing === '' && shown.error === expected && expected !== '',
        'the refusal of ' + fragment + ': "' + shown.error + '", not "' + expected + '"');
}
await setFragment('cpu=i8086&syntax=nasm&decoder=1&label=msg');
check((await state()).listing === native(['-s', 'nasm', '--cpu', 'i8086', '--decoder', '-n', 'msg',
                                          '-'], fileBytes).bytes.toString('latin1'),
      'a listing after a refusal');
{
  const before = await shownCount('listing');
  await page.$eval('#label', (element) => {
    element.value = 'ax';
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settled('listing', before);
  check((await state()).error === pageMessage(native(['-s', 'nasm', '--cpu', 'i8086', '--decoder',
                                                      '-n', 'ax', '-'], fileBytes).message),
        'a label typed that nasm refuses');
  check(await page.evaluate(() => location.hash) ===
          '#cpu=i8086&syntax=nasm&decoder=1&label=ax', 'the address holds the options');
}

// Decoding: the program's listings back to their bytes, typed and as files; broken ones refused
// with the program's message and its line and column.
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
async function decodeTyped(listing, label) {
  const before = await shownCount('decoded');
  await page.$eval('#decode-label', (element, value) => { element.value = value; }, label);
  await page.$eval('#decode-input', (element, value) => {
    element.value = value;
    element.dispatchEvent(new Event('input', { bubbles: true }));
  }, listing);
  await settled('decoded', before);
}
const decodedState = () => page.evaluate(() => ({
  text: document.getElementById('decoded').textContent,
  hex: document.getElementById('decoded-hex').textContent,
  error: document.getElementById('error').textContent,
}));
for (const syntax of ['nasm', 'gas', 'c']) {
  const bytes = Buffer.from(texts[0], 'utf8');
  const listing = native(['-s', syntax, '-c', '9', '-'], bytes).bytes.toString('latin1');
  await decodeTyped(listing, '');
  const shown = await decodedState();
  check(shown.text === texts[0] && shown.hex === hex(bytes) && shown.error === '',
        'decoding a ' + syntax + ' listing typed');
}
{
  const listing = native(['-s', 'masm', '-'], fileBytes).bytes;  // its lines end in a lone CR
  await uploadFor('#decode-file', 'decoded', listing, 'listing.txt');
  const shown = await decodedState();
  check(shown.hex === hex(fileBytes) && shown.text === fileBytes.toString('utf8'),
        "decoding a MASM listing's file");
  await page.click('#decode-download');
  check((await downloaded('decoded.bin')).equals(fileBytes), 'the downloaded bytes');
}
for (const [listing, label] of [
  ['VarName db 1,2,\n', ''],
  ['VarName db 1,2\ndb 3,,4\n', ''],
  ['section .data\nother db 1\n', 'msg'],
  ['signed char x[] = {1, 2 3};\n', ''],
  ['nothing here\n', ''],
  ['VarName db 1,\u00e9\u4e2d,2\n', ''],  // the column counted in bytes, as the program counts
  ['VarName:\n\t.byte 1; .byte 2\n', ''],  // GNU as's ';' with no processor named
]) {
  await decodeTyped(listing, label);
  const shown = await decodedState();
  const expected = pageMessage(native(['-d', ...(label ? ['-n', label] : []), '-'],
                                      Buffer.from(listing)).message);
  check(shown.hex === '' && shown.error === expected && expected !== '',
        'the refusal of ' + JSON.stringify(listing) + ': "' + shown.error + '", not "' +
        expected + '"');
}

// A 1 MB file: encoded by the worker while the page goes on answering, exact to the last byte.
{
  await setFragment('cpu=x86_64&syntax=nasm');
  const big = Buffer.alloc(1 << 20);
  for (let i = 0; i < big.length; i += 1) {
    big[i] = (i * 7919 + (i >> 8)) & 0xff;
  }
  await page.evaluate(() => {
    window.longestGap = 0;
    let last = performance.now();
    window.beat = setInterval(() => {
      const now = performance.now();
      window.longestGap = Math.max(window.longestGap, now - last);
      last = now;
    }, 10);
  });
  const started = Date.now();
  await uploadFor('#file', 'listing', big, 'big.bin');
  // Its drawing counted too.
  await page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  const took = Date.now() - started;
  const longestGap = await page.evaluate(() => { clearInterval(window.beat); return window.longestGap; });
  console.log('1 MB encoded and shown in ' + took + ' ms; the page answered within ' +
              Math.round(longestGap) + ' ms at worst');
  check(longestGap < 1000, 'the page stopped answering for ' + longestGap + ' ms');
  check((await state()).listing === native(['-s', 'nasm', '--cpu', 'x86_64', '-'], big).bytes
    .toString('latin1'), 'the listing of 1 MB');
}

// The input touched last is the one encoded: the text again, then a file dropped on the page.
await typeText('abc\u00e9');
check((await state()).listing === native(['-s', 'nasm', '--cpu', 'x86_64', '-'], 'abc\u00e9').bytes
  .toString('latin1'), 'the text typed after a file');
{
  const before = await shownCount('listing');
  await page.evaluate(() => {
    const drop = new DataTransfer();
    drop.items.add(new File([new Uint8Array([13, 10, 0, 13, 65, 10, 10])], 'dropped.bin'));
    document.getElementById('text').dispatchEvent(new DragEvent('drop', {
      dataTransfer: drop, bubbles: true, cancelable: true }));
  });
  await settled('listing', before);
  check((await state()).listing === native(['-s', 'nasm', '--cpu', 'x86_64', '-'],
    Buffer.from([13, 10, 0, 13, 65, 10, 10])).bytes.toString('latin1'), 'a file dropped on the page');
}

check(seen.some((url) => url === origin + '/offsetdb.wasm'), "the worker's requests are seen");
check(elsewhere.length === 0, 'requests to another origin: ' + elsewhere.join(' '));
check(requests.every((url) => !url.includes('..')), 'requests outside the page');
await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
if (failures > 0) {
  console.log(failures + ' checks failed');
  process.exit(1);
}
console.log('the page did all the program does');
