// Makes the one self-contained page: page.html with the style, the page's
// modules and the worker's modules inlined, and the analyser's module and
// the examples as data. Each module's imports are of the modules before it
// in its list, so the modules are joined in that order with their import
// lines and export words taken out (no two modules share a top-level name).
//   node web/build.mjs LOOPCOST_WASM EXAMPLES_DIR OUTPUT_HTML
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const PAGE_MODULES = ['dom.js', 'report.js', 'outcome.js', 'tree.js', 'plot.js', 'source.js', 'explain.js', 'warnings.js', 'linked.js', 'page.js'];
const WORKER_MODULES = ['report.js', 'outcome.js', 'wasi.js', 'worker.js'];
const FIRST_EXAMPLE = 'nested.loop';

const [modulePath, examplesDir, output] = process.argv.slice(2);
if (!output) {
    process.stderr.write('usage: build.mjs LOOPCOST_WASM EXAMPLES_DIR OUTPUT_HTML\n');
    process.exit(2);
}

function joinModules(names) {
    return names.map((name) => {
        const source = readFileSync(join(here, name), 'utf8');
        const body = source
            .split('\n')
            .filter((line) => !/^import .* from '\.\/[a-z]+\.js';$/.test(line))
            .map((line) => line.replace(/^export /, ''))
            .join('\n');
        if (/^(import|export)\b/m.test(body))
            throw new Error(`${name}: an import or export that cannot be joined`);
        return `// ---- ${name}\n${body}`;
    }).join('\n');
}

const examples = readdirSync(examplesDir)
    .filter((name) => name.endsWith('.loop'))
    .sort()
    .map((name) => ({ name, text: readFileSync(join(examplesDir, name), 'utf8') }));
const assets = {
    module: readFileSync(modulePath).toString('base64'),
    worker: joinModules(WORKER_MODULES),
    examples,
    first: FIRST_EXAMPLE,
};
// inside a script element, "<" must not start "</script"
const assetsJson = JSON.stringify(assets).replace(/</g, '\\u003c');
const script = joinModules(PAGE_MODULES);
if (/<\/script/i.test(script))
    throw new Error('the page script holds "</script"');
const page = readFileSync(join(here, 'page.html'), 'utf8')
    .replace('/*STYLE*/', () => readFileSync(join(here, 'style.css'), 'utf8'))
    .replace('/*ASSETS*/', () => assetsJson)
    .replace('/*SCRIPT*/', () => script);
writeFileSync(output, page);
process.stdout.write(`${basename(output)}: ${page.length} bytes\n`);
