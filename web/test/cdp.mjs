// A browser driven over the DevTools protocol itself, through the pipe chromium offers
// (--remote-debugging-pipe: commands in on descriptor 3, answers and events out on 4, each a
// JSON text ended by a NUL). The measuring visits need what the test library keeps to itself:
// a session on every target the browser starts, service workers included, each attached
// before it runs its first line, so that a link's throttle and the byte counting cover the
// worker's fetches as well as the page's.
import { spawn } from "node:child_process";

export class Browser {
  // Starts chromium with the profile folder userDataDir; args are its other switches.
  static async launch(executable, userDataDir, args) {
    // The test library starts chromium without its sandbox as well: a container's root may not
    // have the namespaces it needs.
    const proc = spawn(executable, [...args, "--headless", "--no-sandbox", "--remote-debugging-pipe",
      `--user-data-dir=${userDataDir}`, "--no-startup-window"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    let said = "";
    proc.stderr.on("data", (d) => (said = (said + d).slice(-2000)));
    for (const fd of [3, 4]) proc.stdio[fd].on("error", () => {});
    proc.on("exit", (code) => {
      if (code) console.log(`info the browser ended with ${code}: ${said.trim().split("\n").pop()}`);
    });
    const b = new Browser(proc);
    await b.send("Browser.getVersion");
    return b;
  }

  constructor(proc) {
    this.proc = proc;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map();
    this.exited = new Promise((resolve) => proc.on("exit", resolve));
    proc.on("exit", () => {
      for (const { reject, method } of this.pending.values()) reject(new Error(`browser exited during ${method}`));
      this.pending.clear();
    });
    let buffered = "";
    proc.stdio[4].on("data", (chunk) => {
      buffered += chunk.toString("utf8");
      let end;
      while ((end = buffered.indexOf("\0")) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const handler of [...(this.listeners.get(message.method) || [])]) handler(message.params, message.sessionId);
  }

  // A command to the browser itself (no sessionId) or to an attached target.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const text = JSON.stringify(sessionId ? { id, method, params, sessionId } : { id, method, params });
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(text + "\0");
    });
  }

  // Calls handler(params, sessionId) for every event of that name, from any session.
  on(method, handler) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(handler);
  }

  off(method, handler) {
    const list = this.listeners.get(method) || [];
    const i = list.indexOf(handler);
    if (i >= 0) list.splice(i, 1);
  }

  // Resolves with the first event of that name whose params pass the test.
  waitFor(method, test = () => true, timeoutMs = 30000) {
    return new Promise((resolve, reject) => {
      const handler = (params, sessionId) => {
        if (!test(params, sessionId)) return;
        this.off(method, handler);
        clearTimeout(timer);
        resolve({ params, sessionId });
      };
      const timer = setTimeout(() => {
        this.off(method, handler);
        reject(new Error(`timed out waiting for ${method}`));
      }, timeoutMs);
      this.on(method, handler);
    });
  }

  // The value of a JavaScript expression in a page's session (promises are awaited).
  async evaluate(sessionId, expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true }, sessionId);
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  async close() {
    await this.send("Browser.close").catch(() => {});
    const timer = setTimeout(() => this.proc.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}
