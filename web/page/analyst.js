// The engine's searches in a Web Worker, one at a time, so that the page never waits for them.
// A search cannot be stopped from outside: cancelling ends the worker and starts a fresh one.

class Cancelled extends Error {
  constructor() {
    super("cancelled");
    this.name = "Cancelled";
  }
}

function createAnalyst(workerText) {
  // file:// forbids loading a worker's file, but not a worker made from the page's own text.
  const url = URL.createObjectURL(new Blob([workerText], { type: "text/javascript" }));
  let worker = null;
  let pending = null;
  let nextId = 1;

  function settle(id, outcome) {
    if (pending === null || pending.id !== id) return;
    const { resolve, reject } = pending;
    pending = null;
    if ("text" in outcome) resolve(outcome.text);
    else reject(new Error(outcome.failure));
  }

  function start() {
    worker = new Worker(url);
    worker.onmessage = (event) => settle(event.data.id, event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      const failure = event.message || "the engine's worker failed";
      if (pending !== null) settle(pending.id, { failure });
    };
  }

  function cancel() {
    if (pending === null) return;
    const { reject } = pending;
    pending = null;
    worker.terminate();
    start();
    reject(new Cancelled());
  }

  start();
  return {
    // Resolves to the text of tm_analyse for the Board; a search under way is cancelled first.
    analyse(board) {
      cancel();
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending = { id, resolve, reject };
        worker.postMessage({ id, board });
      });
    },
    cancel,
    busy: () => pending !== null,
  };
}
