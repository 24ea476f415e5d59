// The runs and their workers, under plain node --test with a stand-in for
// the browser's Worker that records what it is sent and whether it was
// ended: a run dropped or cancelled ends its worker, so that workers do not
// pile up, and only the answer of the run in progress is taken.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { analyserWorker, createRunner } from '../workers/runner.js';

let made = [];
class StandIn {
    constructor(url) {
        this.url = url;
        this.sent = [];
        this.ended = false;
        made.push(this);
    }

    postMessage(message) {
        this.sent.push(message);
    }

    terminate() {
        this.ended = true;
    }

    // the worker's answer to the page
    answer(data) {
        this.onmessage({ data });
    }
}

beforeEach(() => {
    made = [];
    globalThis.Worker = StandIn;
    globalThis.performance ??= { now: () => Date.now() };
});

const input = () => new TextEncoder().encode('BEGIN OP 1 END');
const source = { kind: 'editor', text: 'BEGIN OP 1 END' };

function runner() {
    const said = [];
    const handlers = {
        onStart: () => said.push('start'),
        onProgress: (part) => said.push(`progress ${part}`),
        onEnd: () => said.push('end'),
        onReport: (done, result) => said.push(`report ${done.id} ${result.status}`),
        onFailure: (words) => said.push(`failure ${words}`),
    };
    return { run: createRunner('blob:worker', () => new Uint8Array(1), handlers), said };
}

describe('the runner', () => {
    test('a worker gets the module first, then each run', () => {
        const { run } = runner();
        run.run(input(), source);
        assert.equal(made.length, 1);
        assert.deepEqual(made[0].sent.map((m) => m.type), ['module', 'run']);
    });

    test('a run cancelled ends its worker, and the next run starts another: one worker at a time', () => {
        const { run, said } = runner();
        for (let i = 0; i < 3; i++) {
            run.run(input(), source);
            assert.equal(run.stop(), true);
        }
        assert.equal(made.length, 3);
        assert.deepEqual(made.map((w) => w.ended), [true, true, true]);
        assert.equal(run.stop(), false, 'nothing left to cancel');
        assert.equal(said.filter((s) => s === 'end').length, 3);
    });

    test('a run dropped for another ends its worker; a late answer of the first is not taken', () => {
        const { run, said } = runner();
        run.run(input(), source);
        const first = made[0];
        run.run(input(), source);
        assert.equal(first.ended, true);
        const second = made[1];
        first.answer({ type: 'report', id: 1, result: { status: 0 }, report: new ArrayBuffer(0), reportLength: 0 });
        second.answer({ type: 'report', id: 1, result: { status: 0 }, report: new ArrayBuffer(0), reportLength: 0 });
        assert.deepEqual(said.filter((s) => s.startsWith('report')), []);
        second.answer({ type: 'report', id: 2, result: { status: 1 }, report: new ArrayBuffer(0), reportLength: 0 });
        assert.deepEqual(said.filter((s) => s.startsWith('report')), ['report 2 1']);
    });

    test('a worker that fails says why once, and the next run starts another', () => {
        const { run, said } = runner();
        run.run(input(), source);
        made[0].answer({ type: 'failed', id: 1, stage: 'compile', error: 'bad bytes' });
        made[0].answer({ type: 'failed', id: 1, stage: 'compile', error: 'bad bytes' });
        assert.deepEqual(said.filter((s) => s.startsWith('failure')), ['failure its module did not compile (bad bytes)']);
        assert.equal(made[0].ended, true);
        run.run(input(), source);
        assert.equal(made.length, 2);
    });

    test('an analyser\'s worker passes on what it is told, until it fails', () => {
        const told = [];
        const failures = [];
        const worker = analyserWorker('blob:worker', () => new Uint8Array(1), (data) => told.push(data.type), (id, words) => failures.push(words));
        made[0].answer({ type: 'ready' });
        made[0].answer({ type: 'printed', id: 1, lines: [] });
        made[0].answer({ type: 'failed', id: 2, stage: 'run', error: 'trap' });
        made[0].answer({ type: 'printed', id: 3, lines: [] });
        assert.deepEqual(told, ['printed']);
        assert.deepEqual(failures, ['it stopped with an error (trap)']);
        assert.equal(worker.ended, true);
    });
});
