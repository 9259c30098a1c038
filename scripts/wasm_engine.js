// Drives the web page's engine (build/wasm/web/tilemind_engine.js) under node for
// scripts/wasm_check.sh, which sets what it writes against the native program:
//   node scripts/wasm_engine.js analyse < BOARDS    tm_analyse of each line, one result a line
//   node scripts/wasm_engine.js play SEED TURNS     the engine plays TURNS moves of the game of
//                                                   SEED, each with its hint: the record
//   node scripts/wasm_engine.js person SEED MOVES   a person's moves (digits 0-3, u takes one
//                                                   back), every 3rd with a hint: the record
//   node scripts/wasm_engine.js load FILE           the Board of every turn of the record read,
//                                                   then the Board after it, then its record
// A result that says "error" or "ok":false ends it with exit code 1.
'use strict';
const fs = require('fs');
const path = require('path');

const enginePath = path.join(__dirname, '..', 'build', 'wasm', 'web', 'tilemind_engine.js');

function fail(what) {
    process.stderr.write(`wasm engine: ${what}\n`);
    process.exit(1);
}

require(enginePath)().then((m) => {
    const call = (name, types = []) => {
        const f = m.cwrap(name, 'string', types);
        return (...args) => {
            const text = f(...args);
            const value = JSON.parse(text);
            if (value.error !== undefined) fail(`${name}: ${text}`);
            return { text, value };
        };
    };
    const analyse = call('tm_analyse', ['string']);
    const newGame = call('tm_new_game', ['number']);
    const move = call('tm_move', ['number', 'number', 'string']);
    const undo = call('tm_undo');
    const record = () => call('tm_record')().value.record;
    const load = call('tm_load_record', ['string']);
    const out = [];
    const [command, ...args] = process.argv.slice(2);

    if (command === 'analyse') {
        for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
            if (line.trim() !== '') out.push(analyse(line).text);
        }
    } else if (command === 'play') {
        let state = newGame(Number(args[0])).value;
        for (let turn = 0; turn < Number(args[1]) && !state.over; ++turn) {
            const hint = analyse(state.board);
            state = move(['up', 'down', 'left', 'right'].indexOf(hint.value.best), 1, hint.text).value;
            if (!state.moved) fail(`the engine's move on turn ${turn + 1} changed nothing`);
        }
        out.push(record().replace(/\n$/, ''));
    } else if (command === 'person') {
        let state = newGame(Number(args[0])).value;
        let played = 0;
        for (const key of args[1]) {
            if (key === 'u') {
                state = undo().value;
                continue;
            }
            const hint = ++played % 3 === 0 ? analyse(state.board).text : '';
            state = move(Number(key), 0, hint).value;
        }
        out.push(record().replace(/\n$/, ''));
    } else if (command === 'load') {
        const loaded = load(fs.readFileSync(args[0], 'utf8'));
        if (!loaded.value.ok) fail(`tm_load_record: ${loaded.text}`);
        for (const t of loaded.value.turns) out.push(t.board);
        out.push(loaded.value.state.board);
        out.push(record().replace(/\n$/, ''));
    } else {
        fail('usage: wasm_engine.js analyse|play SEED TURNS|person SEED MOVES|load FILE');
    }
    process.stdout.write(out.join('\n') + '\n');
});
