// Models of runs of the native command, as the page makes them from its
// worker's answers: for the tests of the modules that read a run's model.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { native, nativeOffset } from './programs.mjs';
import { describeRun } from '../run/outcome.js';
import { runModel } from '../run/model.js';

const work = mkdtempSync(join(tmpdir(), 'loopcost-models-'));
let files = 0;

// A program's run as the worker describes it, from the native command: its
// status, report and the offset where it left the input.
export function nativeRun(text) {
    const path = join(work, `program-${++files}`);
    writeFileSync(path, text);
    const input = new TextEncoder().encode(text);
    const run = native(input);
    const result = describeRun(input, { status: run.status, output: new Uint8Array(run.stdout), offset: nativeOffset(path) });
    return { input, result, output: run.stdout.toString('utf8') };
}

// The model of the editor's text at a version of it, and what the native
// command printed.
export function modelOf(text, version = 0) {
    const { input, result, output } = nativeRun(text);
    return { model: runModel(result, { kind: 'editor', text, version }, input, new Uint8Array(0)), output };
}
