"use strict";
// Everything that comes from a request is put in the page as text
// (textContent), never as markup.

const KEPT = 1000;
const POLL_MS = 500;
const view = {
  token: null,
  generation: null,
  revision: 0,
  entries: new Map(), // id -> list item
};

function readToken() {
  const found = /(?:^#|&)token=([A-Za-z0-9_-]+)/.exec(location.hash);
  if (found) {
    sessionStorage.setItem("status-service-token", found[1]);
    return found[1];
  }
  return sessionStorage.getItem("status-service-token");
}

function element(name, className, text) {
  const made = document.createElement(name);
  if (className) made.className = className;
  if (text !== undefined && text !== null) made.textContent = String(text);
  return made;
}

function when(seconds) {
  const date = new Date(seconds * 1000);
  return date.toLocaleTimeString([], { hour12: false }) + "." + String(date.getMilliseconds()).padStart(3, "0");
}

function answerText(entry) {
  if (entry.state === "answering") return "answering…";
  const answer = entry.answer || {};
  const code = answer.code === null || answer.code === undefined ? "no answer" : String(answer.code);
  return entry.fault ? code + " (" + entry.fault + ")" : code;
}

function answerClass(entry) {
  if (entry.state === "answering") return "answering";
  const answer = entry.answer || {};
  const broken = ["silence", "silence-after-head", "close", "reset", "cut-length", "cut-chunk", "garbage"];
  if (answer.code === null || answer.code === undefined) return "broken";
  if (entry.fault && broken.some((kind) => entry.fault.split("/").pop().startsWith(kind))) return "broken";
  return answer.code < 300 ? "ok" : "refused";
}

function addRows(list, rows) {
  const dl = element("dl");
  for (const [name, value] of rows) {
    if (value === null || value === undefined || value === "") continue;
    dl.append(element("dt", null, name), element("dd", null, value));
  }
  list.append(dl);
}

function table(pairs) {
  const made = element("table");
  for (const [name, value] of pairs) {
    const row = element("tr");
    row.append(element("td", null, name), element("td", null, value));
    made.append(row);
  }
  return made;
}

function details(entry) {
  const box = element("div", "details");
  const answer = entry.answer || {};
  box.append(element("h3", null, "Request"));
  addRows(box, [
    ["Line", entry.request_line],
    ["From", entry.peer],
    ["User", entry.user],
    ["Time", new Date(entry.time * 1000).toISOString()],
  ]);
  if (entry.headers && entry.headers.length) box.append(element("h3", null, "Headers"), table(entry.headers));
  if (entry.body) {
    box.append(element("h3", null, "Body, " + entry.body.length + " bytes"), element("pre", "bytes", entry.body.text));
  }
  if (entry.fields && entry.fields.length) {
    box.append(element("h3", null, "Form fields"), table(entry.fields));
  }
  box.append(element("h3", null, "Answer"));
  addRows(box, [
    ["Status", entry.status === null || entry.status === undefined ? null : entry.status],
    ["Read as", entry.encoding],
    ["Fault", entry.fault],
    ["Code", answer.code],
    ["Length", answer.length],
    ["What happened", entry.state === "answering" ? "answering…" : answer.outcome],
    ["Stored as", answer.stored],
    ["Took", entry.duration_ms === undefined ? null : entry.duration_ms + " ms"],
  ]);
  return box;
}

function render(entry) {
  const item = element("li");
  item.dataset.id = entry.id;
  if (entry.kind === "control") {
    item.className = "control";
    item.textContent = when(entry.time) + " " + entry.note;
    return item;
  }
  item.className = answerClass(entry);
  const box = element("details");
  const summary = element("summary");
  summary.append(
    element("span", "time", when(entry.time)),
    element("span", "user", entry.user || "(no user)"),
    element("span", "answer", answerText(entry)),
    element("span", "text", entry.status !== null && entry.status !== undefined ? entry.status
      : (entry.request_line || "(no request line)")));
  box.append(summary);
  // Built when first opened: a long journal costs nothing until then.
  box.addEventListener("toggle", () => {
    if (box.open && box.children.length === 1) box.append(details(entry));
  });
  item.append(box);
  return item;
}

function place(entry) {
  const list = document.getElementById("journal");
  const made = render(entry);
  const old = view.entries.get(entry.id);
  if (old) {
    const wasOpen = old.querySelector("details") && old.querySelector("details").open;
    old.replaceWith(made);
    if (wasOpen) made.querySelector("details").open = true;
  } else {
    let before = null;
    for (const item of list.children) {
      if (Number(item.dataset.id) < entry.id) {
        before = item;
        break;
      }
    }
    list.insertBefore(made, before);
  }
  view.entries.set(entry.id, made);
  while (list.children.length > KEPT) {
    view.entries.delete(Number(list.lastElementChild.dataset.id));
    list.lastElementChild.remove();
  }
}

function showFaults(faults) {
  const list = document.getElementById("faults");
  list.replaceChildren();
  for (const fault of faults) {
    const item = element("li");
    const left = fault.remaining === null ? "until cleared" : "for the next " + fault.remaining;
    item.append(element("code", null, fault.fault), document.createTextNode(" " + left + " "));
    const clear = element("button", null, "Clear");
    clear.type = "button";
    clear.disabled = !view.token;
    clear.addEventListener("click", () => change("DELETE", "faults.json?id=" + fault.id));
    item.append(clear);
    list.append(item);
  }
  document.getElementById("clear-faults").disabled = !view.token || faults.length === 0;
}

async function poll() {
  const status = document.getElementById("connection");
  try {
    const since = view.generation === null ? 0 : view.revision;
    const reply = await fetch("journal.json?since=" + since, { cache: "no-store" });
    if (!reply.ok) throw new Error("the journal answered " + reply.status);
    const journal = await reply.json();
    if (view.generation !== null && journal.generation !== view.generation) {
      // Cleared: start over from the whole journal.
      document.getElementById("journal").replaceChildren();
      view.entries.clear();
      view.generation = null;
      view.revision = 0;
      return poll();
    }
    view.generation = journal.generation;
    view.revision = journal.revision;
    for (const entry of journal.entries.slice().reverse()) place(entry);
    document.getElementById("empty").hidden = view.entries.size > 0;
    showFaults(journal.faults);
    status.textContent = "live: status-service " + journal.version;
    status.className = "";
  } catch (error) {
    status.textContent = "the service does not answer (" + error.message + "); trying again";
    status.className = "lost";
  }
  setTimeout(poll, POLL_MS);
}

async function change(method, path, body) {
  const message = document.getElementById("control-message");
  message.textContent = "";
  try {
    const reply = await fetch(path, {
      method,
      headers: { "X-Status-Service-Token": view.token, "X-Status-Service-Client": "page",
        "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      cache: "no-store",
    });
    const answer = await reply.json();
    if (!reply.ok) message.textContent = answer.error || "refused: " + reply.status;
  } catch (error) {
    message.textContent = "the service did not take it: " + error.message;
  }
}

function writtenFault() {
  const account = document.getElementById("fault-account").value.trim();
  const kind = document.getElementById("fault-kind").value;
  const value = document.getElementById("fault-value").value.trim();
  const count = document.getElementById("fault-count").value.trim();
  let written = (account ? account + "/" : "") + kind;
  if (["status", "delay", "dribble"].includes(kind)) written += "=" + value;
  if (count) written += "@" + count;
  return written;
}

function start() {
  view.token = readToken();
  const form = document.getElementById("fault-form");
  for (const control of form.elements) control.disabled = !view.token;
  document.getElementById("clear-journal").disabled = !view.token;
  document.getElementById("token-missing").hidden = Boolean(view.token);
  const kind = document.getElementById("fault-kind");
  const valueBox = document.getElementById("fault-value");
  const takesValue = () => {
    valueBox.disabled = !view.token || !["status", "delay", "dribble"].includes(kind.value);
    valueBox.placeholder = kind.value === "status" ? "HTTP code" : valueBox.disabled ? "none" : "milliseconds";
  };
  kind.addEventListener("change", takesValue);
  takesValue();
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    change("POST", "faults.json", { fault: writtenFault() });
  });
  document.getElementById("clear-faults").addEventListener("click", () => change("DELETE", "faults.json"));
  document.getElementById("clear-journal").addEventListener("click", () => change("DELETE", "journal.json"));
  poll();
}

start();
