// Runs loopcost.wasm under Node's WASI (preview 1) as the native program
// runs: standard input, output and error are the process's own, arguments
// and environment are not passed on, and the module's exit status is the
// process's.
//   node --no-warnings --no-turbo-fast-api-calls wasm/run.mjs loopcost.wasm
// Node 20 ends with signal 11 now and then when a module that grew its
// memory ends through proc_exit, unless the module's exit returns here
// (returnOnExit) and the process then ends on its own, with that flag.
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [modulePath] = process.argv.slice(2);
if (!modulePath) {
    process.stderr.write('usage: run.mjs LOOPCOST_WASM < program\n');
    process.exit(2);
}
const wasi = new WASI({
    version: 'preview1',
    args: ['loopcost'],
    env: {},
    stdin: 0,
    stdout: 1,
    stderr: 2,
    returnOnExit: true,
});
const module = await WebAssembly.compile(readFileSync(modulePath));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
