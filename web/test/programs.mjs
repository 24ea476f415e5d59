// The page tests' programs and their oracle: every case and example with
// what the native command prints for it, programs generated from a seed,
// and what the tests read off a program's words themselves (its statements,
// its tree, the report's parts), without any of the page's own code.
import { execFileSync, spawnSync } from 'node:child_process';
import { openSync, readFileSync, readdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const source = join(here, '..', '..');
export const loopcost = process.env.LOOPCOST ?? join(source, 'build/test/loopcost');

export function native(input) {
    return spawnSync(loopcost, [], { input, maxBuffer: 1 << 30 });
}

function programsIn(dir, suffix) {
    return readdirSync(dir).filter((f) => f.endsWith(suffix)).sort().map((f) => {
        const path = join(dir, f);
        const bytes = readFileSync(path);
        const run = native(bytes);
        return { name: f, path, bytes, text: bytes.toString('utf8'), output: run.stdout, status: run.status };
    });
}

// Every case and example.
export const programs = [
    ...programsIn(process.env.CASES ?? join(source, 'tests/e2e/cases'), '.in'),
    ...programsIn(process.env.EXAMPLES ?? join(source, 'examples'), '.loop'),
];
export const example = (name) => programs.find((p) => p.name === name);
export const examples = programs.filter((p) => p.name.endsWith('.loop') && p.status === 0);

// Programs made from a seeded sequence: loops (over n and counted) and
// operations nested up to three deep, one statement a line.
function generatedPrograms(count) {
    let seed = 20261217;
    const next = (k) => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed % k;
    };
    const COUNTS = ['n', '2', '0.5', '3', 'n'];
    const COSTS = ['1', '2.5', '-1', '0.125', '7'];
    const list = (depth, indent) => {
        const lines = [];
        for (let i = 1 + next(3); i > 0; i--) {
            if (depth < 3 && next(2) === 0) {
                lines.push(`${indent}LOOP ${COUNTS[next(COUNTS.length)]}`, ...list(depth + 1, `${indent}  `), `${indent}END`);
            } else {
                lines.push(`${indent}OP ${COSTS[next(COSTS.length)]}`);
            }
        }
        return lines;
    };
    return Array.from({ length: count }, (_, i) => {
        const text = ['BEGIN', ...list(0, '  '), 'END', ''].join('\n');
        const run = native(text);
        return { name: `generated-${i + 1}`, bytes: Buffer.from(text), text, output: run.stdout, status: run.status };
    });
}
export const generated = generatedPrograms(20);

// Whether a program can be put into the editor as it is: UTF-8, without a
// carriage return (the editor keeps one, but a paste would not).
export function isTypable(bytes) {
    try {
        new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
        return false;
    }
    return !bytes.includes(0x0d);
}

// Where the native program leaves a regular file: the bytes it did not read.
export function nativeOffset(path) {
    const rest = execFileSync('sh', ['-c', '"$0" > /dev/null; cat', loopcost], { stdio: [openSync(path), 'pipe', 'ignore'] });
    return readFileSync(path).length - rest.length;
}

// The word a diagnostic names, as it shows it.
export function diagnosticWord(text) {
    let m = /^Syntax error at '([\s\S]*)' \d+ \(\d\)!\n$/.exec(text);
    if (m)
        return m[1];
    m = /^Syntax error at ([\s\S]*) \d+ num=\S*!\(5\)\n$/.exec(text);
    return m ? m[1] : null;
}

// What the native command prints as its complexity line for a program.
export function nativeCost(program) {
    const out = native(program).stdout.toString();
    const end = out.indexOf('Postorder: \n');
    return out.slice('Time complexity: '.length, end).replace(/\n+$/, '');
}

// The statements of a program that parses, found from its words: each
// {from, to, kind, header, count, parents}, with `header` a loop's first two
// words and `parents` its enclosing loops, outermost first.
export function statementsOf(text) {
    const words = [...text.matchAll(/[^ \t\n\v\f\r]+/g)].map((m) => ({ word: m[0], from: m.index, to: m.index + m[0].length }));
    const statements = [];
    let at = 1;  // past BEGIN
    const list = (parents) => {
        while (at < words.length && words[at].word !== 'END')
            statement(parents);
    };
    const statement = (parents) => {
        const first = words[at];
        const item = { from: first.from, kind: first.word === 'LOOP' ? 'loop' : 'op', parents };
        statements.push(item);
        at += 2;
        if (item.kind === 'loop') {
            item.header = text.slice(first.from, words[at - 1].to);
            item.count = words[at - 1].word;
            list([...parents, item]);
            at++;
        }
        item.to = words[at - 1].to;
    };
    list([]);
    return statements;
}

// The statement tree of a program that parses, built from its words as the
// listings describe it: a list of k statements is a chain of k Stmtlist
// nodes, each with its statement on the left and the rest of the list on
// the right; a loop has its body on the right. Each node's id is its place
// in inorder. Returns {nodes (in inorder), postorder, parent}.
// What an operation adds, as the test builds it: the operation inside its
// loops' headers and ENDs (s: one of statementsOf's).
export function addsProgram(text, s) {
    return `BEGIN ${s.parents.map((l) => `${l.header} `).join('')}${text.slice(s.from, s.to)}${' END'.repeat(s.parents.length)} END`;
}

// The program with the count of each loop over n given as n's value.
export function givenN(text, n) {
    let out = text;
    for (const s of statementsOf(text).filter((st) => st.kind === 'loop' && st.count === 'n').reverse()) {
        const at = s.from + s.header.lastIndexOf('n');
        out = `${out.slice(0, at)}${n}${out.slice(at + 1)}`;
    }
    return out;
}

// How many times an operation runs at n: the product of its loops' counts
// (each a whole number or n).
export function runsAt(s, n) {
    return s.parents.reduce((times, l) => times * BigInt(l.count === 'n' ? n : l.count), 1n);
}

export function treeOf(text) {
    const words = [...text.matchAll(/[^ \t\n\v\f\r]+/g)].map((m) => m[0]);
    let at = 1;
    const list = () => {
        if (at >= words.length || words[at] === 'END')
            return null;
        const node = { kind: 'list', left: statement(), right: null };
        node.right = list();
        return node;
    };
    const statement = () => {
        const node = { kind: words[at] === 'LOOP' ? 'loop' : 'op', left: null, right: null };
        at += 2;
        if (node.kind === 'loop') {
            node.right = list();
            at++;
        }
        return node;
    };
    const root = list();
    const nodes = [];
    const postorder = [];
    const parent = new Map();
    const walk = (node, up) => {
        if (!node)
            return;
        if (up)
            parent.set(node, up);
        walk(node.left, node);
        node.id = nodes.length;
        nodes.push(node);
        walk(node.right, node);
        postorder.push(node);
    };
    // (postorder: left, right, then the node; pushed after both walks)
    walk(root, null);
    return { nodes, postorder, parent };
}

// A listing's part of the report, after its header, without the line ends
// that close it.
function listingBody(report, listing) {
    const start = report.indexOf(listing === 'postorder' ? 'Postorder: \n' : 'Inorder: \n');
    const from = report.indexOf('\n', start) + 1;
    const end = listing === 'postorder' ? report.lastIndexOf('Inorder: \n') : report.length;
    return report.slice(from, end).replace(/\n+$/, '');
}

// A listing's entries, as the report prints them.
export function listingEntries(report, listing) {
    return listingBody(report, listing).replace(/\n {3}/g, '').replace(/^ {3}/, '').split(', ');
}

// The listing's part of the report for its first k entries, as laid out.
export function listingPrefix(report, listing, k) {
    const body = listingBody(report, listing);
    const ends = [...body.matchAll(/, (?:\n {3})?/g)].map((m) => m.index);
    ends.push(body.length);
    return k === 0 ? '' : body.slice(0, ends[k - 1]);
}

// What a call returns and the processor time it took, in ms: a bound on
// that catches a runaway, where one on the clock would fail on a loaded
// machine.
export function withProcessorMs(call) {
    const before = process.cpuUsage();
    const value = call();
    const used = process.cpuUsage(before);
    return [value, (used.user + used.system) / 1000];
}
