// Makes the one self-contained page: page.html with the style; the page's
// script (page.js and what it imports, the editor among it) and the
// worker's script, each bundled by esbuild as a classic script; the
// analyser's module and the examples. The page's script and the module are
// kept deflated, and the loader, inline, starts the page. The licences of
// the packages bundled go into the loader's first comment, as text.
//   node web/build.mjs LOOPCOST_WASM EXAMPLES_DIR OUTPUT_HTML
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const FIRST_EXAMPLE = 'nested.loop';
// The page's file stays under this size.
const MAX_PAGE_BYTES = 400e3;

const [modulePath, examplesDir, output] = process.argv.slice(2);
if (!output) {
    process.stderr.write('usage: build.mjs LOOPCOST_WASM EXAMPLES_DIR OUTPUT_HTML\n');
    process.exit(2);
}

async function bundle(entry) {
    const result = await esbuild.build({
        entryPoints: [entry],
        absWorkingDir: here,
        bundle: true,
        format: 'iife',
        target: 'es2022',
        minify: !process.env.UNMINIFIED,
        legalComments: 'none',
        write: false,
        metafile: true,
        logLevel: 'warning',
    });
    return { code: result.outputFiles[0].text, inputs: Object.keys(result.metafile.inputs) };
}

// The packages that the inputs (paths from this folder) come from, each
// once: [name, folder].
function packagesOf(inputs) {
    const packages = new Map();
    for (const input of inputs) {
        const m = /^(.*node_modules\/((?:@[^/]+\/)?[^/]+))\//.exec(input);
        if (m)
            packages.set(m[2], join(here, m[1]));
    }
    return packages;
}

// The packages' names, versions and licences, for the script's head: each
// package with its copyright lines, under the licence text that they share
// (most of these packages have one licence, with their own copyright).
function licences(packages) {
    const byText = new Map();
    for (const [name, folder] of [...packages].sort()) {
        const { version, license } = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
        const file = readdirSync(folder).find((f) => /^licen[cs]e/i.test(f));
        const lines = file ? readFileSync(join(folder, file), 'utf8').trim().split('\n') : [`License: ${license}`];
        const copyright = lines.filter((line) => /^copyright/i.test(line.trim()));
        const text = lines.filter((line) => !/^copyright/i.test(line.trim())).join('\n').trim();
        if (!byText.has(text))
            byText.set(text, []);
        byText.get(text).push(`${name} ${version}: ${copyright.join(' ') || 'no copyright line'}`);
    }
    return [...byText].map(([text, names]) => `${names.join('\n')}\n\n${text}`).join('\n\n----\n\n');
}

const page = await bundle('page/page.js');
const worker = await bundle('workers/worker.js');
const packages = packagesOf(page.inputs);
// one copy of the editor's state in the bundle: two would not know each
// other's extensions
const states = page.inputs.filter((input) => /node_modules\/@codemirror\/state\/dist\//.test(input));
if (states.length !== 1)
    throw new Error(`the bundle holds ${states.length} copies of @codemirror/state: ${states.join(', ')}`);
for (const [name, folder] of packages) {
    if (!existsSync(join(folder, 'package.json')))
        throw new Error(`${name}: no package.json in ${folder}`);
}
const notices = licences(packages);
if (notices.includes('*/'))
    throw new Error('a licence text holds "*/"');

// What each example shows: the README's table of examples, one line each.
const EXAMPLE_ROW = /^\| `([\w-]+\.loop)` \| (.+) \|$/;
const about = new Map(readFileSync(join(here, '..', 'README.md'), 'utf8').split('\n')
    .map((line) => EXAMPLE_ROW.exec(line)).filter(Boolean).map(([, name, text]) => [name, text]));
const examples = readdirSync(examplesDir)
    .filter((name) => name.endsWith('.loop'))
    .sort()
    .map((name) => {
        if (!about.has(name))
            throw new Error(`${name}: no line of its own in the README's table of examples`);
        return { name, text: readFileSync(join(examplesDir, name), 'utf8'), about: about.get(name) };
    });
const deflated = (bytes) => deflateRawSync(bytes, { level: 9 }).toString('base64');
// the page's script and the analyser's module deflated: the loader inflates
// the script, the worker the module
const pageScript = deflated(page.code);
const assets = {
    module: deflated(readFileSync(modulePath)),
    worker: worker.code,
    examples,
    first: FIRST_EXAMPLE,
};
// inside a script element, "<" must not start "</script" or "<!--"
const assetsJson = JSON.stringify(assets).replace(/</g, '\\u003c');
const loader = (await esbuild.transform(readFileSync(join(here, 'page', 'loader.js'), 'utf8'), { minify: true, target: 'es2022' })).code;
const script = `/* The packages bundled in the page's script and their licences:\n\n${notices}\n*/\n${loader}`;
if (/<\/script|<!--/i.test(script))
    throw new Error('the loader holds "</script" or "<!--"');
const style = (await esbuild.transform(readFileSync(join(here, 'page', 'style.css'), 'utf8'), { loader: 'css', minify: true })).code;
const html = readFileSync(join(here, 'page', 'page.html'), 'utf8')
    .replace('/*STYLE*/', () => style)
    .replace('/*ASSETS*/', () => assetsJson)
    .replace('/*PAGE_SCRIPT*/', () => pageScript)
    .replace('/*SCRIPT*/', () => script);
// the loader is the page's one inline script: the policy allows it by its
// hash (and the page's script by its blob), no other inline script
const loaderElement = /<script>([\s\S]*?)<\/script>/.exec(html)[1];
const withPolicy = html.replace('LOADER_HASH', `sha256-${createHash('sha256').update(loaderElement).digest('base64')}`);
const bytes = Buffer.byteLength(withPolicy);
if (bytes >= MAX_PAGE_BYTES)
    throw new Error(`the page is ${bytes} bytes, not under ${MAX_PAGE_BYTES}`);
writeFileSync(output, withPolicy);
process.stdout.write(`${basename(output)}: ${bytes} bytes\n`);
