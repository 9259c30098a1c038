// Records in and out: a file chosen or dropped on the page is read as text; the page's own game
// is saved through a download of its record.

function listenForRecordFiles(picker, dropArea, load) {
  const readFile = (file) =>
    file.text().then(
      (text) => load(text, file.name),
      (error) => load(null, file.name, error),
    );
  picker.addEventListener("change", () => {
    const file = picker.files?.[0];
    picker.value = "";
    if (file !== undefined) readFile(file);
  });
  let depth = 0;
  const hasFiles = (event) => event.dataTransfer?.types.includes("Files");
  dropArea.addEventListener("dragenter", (event) => {
    if (!hasFiles(event)) return;
    depth++;
    document.body.classList.add("dropping");
  });
  dropArea.addEventListener("dragleave", () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) document.body.classList.remove("dropping");
  });
  dropArea.addEventListener("dragover", (event) => {
    if (hasFiles(event)) event.preventDefault();
  });
  dropArea.addEventListener("drop", (event) => {
    event.preventDefault();
    depth = 0;
    document.body.classList.remove("dropping");
    const file = event.dataTransfer?.files[0];
    if (file !== undefined) readFile(file);
  });
}

function downloadText(text, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: "application/x-ndjson" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
