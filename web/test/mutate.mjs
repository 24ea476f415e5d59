// The mutation round, run by hand (not in CI): each one-line fault of the
// table below is put in turn into a copy of web/ (the tree itself is left
// as it is), the suite is run on it, and the copy made whole again. A fault
// that no test fails is a place where the suite lets a learner's trouble
// through; the round prints those.
//
//   node web/test/mutate.mjs             the module tests on each fault
//   node web/test/mutate.mjs --page      and then Chromium's page tests on
//                                        those the modules let through
//   node web/test/mutate.mjs 3 7         only the faults numbered 3 and 7
//
// The page's tests need the analyser's module built (cmake --build --preset
// web); for each fault that reaches them the script makes a page of its own
// in a temporary folder, leaving the build's page as it was.
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..');
const source = join(web, '..');

// [file under web/, the text as it stands, the fault, what a learner meets]
const FAULTS = [
    ['run/answer.js', "new Set(['*', '×', '·', '⋅'])", "new Set(['*', '·', '⋅'])", '× no longer read in an answer'],
    ['run/why.js', 't.power === power && t.coef !== 0', 't.power === power', 'a printed 0.00 taken as a term'],
    ['run/why.js', "group.term === null && coefficients.some((c) => c !== 0n) && sum === 0n", "group.term === null && coefficients.every((c) => c !== 0n) && sum === 0n", 'the cancel note needing every figure nonzero'],
    ['run/exec.js', 'value >= 0 && String(value)', 'value > 0 && String(value)', 'LOOP 0 no longer run at a small n'],
    ['run/exec.js', 'tens >= 11n && tens <= 13n', 'tens >= 11n && tens <= 12n', '"its 13rd run"'],
    ['run/growth.js', 'top.power - t.power) + 1n', 'top.power - t.power) + 0n', 'the growth line one n too early'],
    ['run/warnings.js', 'text: `Line ${lineOf(text, from)}: the words after', 'text: `Line ${lineOf(text, readUpTo)}: the words after', 'the trailing-words warning on the wrong line'],
    ['store/actions.js', "if (model !== state.parsed || !current(state, model))\n            return state;\n        const costs", "if (model !== state.parsed)\n            return state;\n        const costs", 'costs of an earlier text shown as current'],
    ['store/actions.js', "return key === execKey(state) ?", 'return key !== null ?', 'a late answer of the run kept after its step is gone'],
    ['store/actions.js', '&& wordsKey(state.run.source.text) === wordsKey(state.exercise.def.program)', '', 'an exercise\'s "program changed" check dropped'],
    ['store/actions.js', 'walk: { ...fresh(state).walk, predict: state.walk.predict, listing }', 'walk: { ...state.walk, listing }', 'the predict score carried over between listings'],
    ['store/derive.js', 'standing !== null && standing.version === state.version', 'standing !== null', 'a standing status note kept after the program changes'],
    ['editor/statements.js', 'position <= statement.to &&', 'position < statement.to &&', 'a cursor at a line\'s end linking the enclosing loop'],
    ['editor/statements.js', "statement.kind === 'loop' ? statement.id : statement.loop", 'statement.loop ?? statement.id', 'the cursor on an inner LOOP pairing the outer loop'],
    ['workers/runner.js', '            worker.terminate();\n            worker = null;\n            end();', '            worker = null;\n            end();', 'a cancelled worker never terminated'],
    ['views/costview.js', 'if (id !== asked)\n            return;', 'if (id === -1)\n            return;', 'the costs\' request id unchecked'],
    ['views/stepper.js', "event.target.tagName === 'INPUT'", "event.target.type === 'range'", 'the arrow keys in the n box stepping the player'],
    ['views/stepper.js', 'if (timer && (most !== playing || now >= most))', 'if (timer && most !== playing)', 'Play never stopping at the last step'],
    ['page/links.js', 'program.length > MAX_LINK_PROGRAM ?', 'program.length >= MAX_LINK_PROGRAM ?', 'a link of exactly 32,768 characters refused'],
];

const args = process.argv.slice(2);
const withPage = args.includes('--page');
const chosen = args.filter((a) => /^\d+$/.test(a)).map(Number);

const loopcost = process.env.LOOPCOST ?? join(source, 'build/test/loopcost');
const wasm = process.env.LOOPCOST_WASM ?? join(source, 'build/web/loopcost.wasm');
// the copy: web/ without its packages, which it links to
const work = mkdtempSync(join(tmpdir(), 'loopcost-mutate-'));
const copy = join(work, 'web');
cpSync(web, copy, { recursive: true, filter: (from) => !/node_modules/.test(from.slice(web.length)) });
symlinkSync(join(web, 'node_modules'), join(copy, 'node_modules'));
symlinkSync(join(here, 'node_modules'), join(copy, 'test', 'node_modules'));
// and what the build and the tests read beside web/
for (const name of ['README.md', 'examples', 'tests', 'build'])
    symlinkSync(join(source, name), join(work, name));
const page = join(work, 'loopcost.html');
const env = { ...process.env, LOOPCOST: loopcost, LOOPCOST_PAGE: page };
const passes = (script, more = {}) => spawnSync('npm', ['run', '--silent', script], {
    cwd: join(copy, 'test'), env: { ...env, ...more }, stdio: 'ignore', timeout: 30 * 60 * 1000,
}).status === 0;

const passed = [];
for (const [k, [file, text, fault, what]] of FAULTS.entries()) {
    if (chosen.length > 0 && !chosen.includes(k + 1))
        continue;
    const path = join(copy, file);
    const before = readFileSync(path, 'utf8');
    if (!before.includes(text)) {
        console.log(`${k + 1}. ${what}: its line is no longer in ${file}; mend the table`);
        continue;
    }
    writeFileSync(path, before.replace(text, fault));
    try {
        let caught = passes('test:modules') ? null : 'the module tests';
        if (caught === null && withPage) {
            execFileSync('node', [join(copy, 'build.mjs'), wasm, join(source, 'examples'), page], { stdio: 'ignore' });
            caught = passes('test:page', { ENGINES: 'chromium' }) ? null : "Chromium's page tests";
        }
        console.log(`${k + 1}. ${what}: ${caught ? `caught by ${caught}` : 'PASSED the suite'}`);
        if (!caught)
            passed.push(what);
    } finally {
        writeFileSync(path, before);
    }
}
console.log(passed.length === 0 ? 'every fault was caught' : `${passed.length} faults passed the suite: ${passed.join('; ')}`);
