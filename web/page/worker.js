// The worker's own code, after the engine's text in the same script: each message is a Board
// text to rate, each answer the engine's analysis line for it.

const analyserReady = createTilemindEngine().then((module) =>
  module.cwrap("tm_analyse", "string", ["string"]),
);

self.onmessage = async (event) => {
  const { id, board } = event.data;
  try {
    const analyse = await analyserReady;
    self.postMessage({ id, text: analyse(board) });
  } catch (error) {
    self.postMessage({ id, failure: String(error) });
  }
};
