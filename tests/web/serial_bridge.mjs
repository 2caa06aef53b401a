// A WebSocket bridge in tests/ from a stand-in of navigator.serial to the
// pseudo-terminal of a real mv4700-sim at wire time. Each WebSocket is one
// open of the port: a JSON {"op":"open","baud":N} opens the pseudo-terminal
// at that speed (8 data bits, no parity, one stop bit, raw), binary messages
// carry the bytes both ways, and the socket's end closes the port. The
// emulator reads the port's speed from the terminal, as from a real UART.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import readline from "node:readline";
import tty from "node:tty";
import { WebSocketServer } from "ws";
import { root } from "./core_rig.mjs";

export const simPath = process.env.MV4700_SIM ?? `${root}build/default/sim/mv4700-sim`;

export async function startBridge(simArgs = []) {
  const sim = spawn(simPath, ["--wire-time", ...simArgs], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = readline.createInterface({ input: sim.stdout });
  const ptyPath = await new Promise((resolve, reject) => {
    lines.once("line", resolve);
    sim.once("exit", (code) => reject(new Error(`mv4700-sim ended (${code})`)));
  });
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0 });
  await new Promise((resolve) => server.once("listening", resolve));
  const bridge = { opens: [], written: 0 };

  server.on("connection", (socket) => {
    let fd = -1;
    let input = null;
    const end = () => {
      if (fd < 0) return;
      input?.destroy();
      try {
        fs.closeSync(fd);
      } catch {
        // closed with the stream
      }
      fd = -1;
    };
    socket.on("message", (data, binary) => {
      if (binary) {
        if (fd < 0) return;
        try {
          fs.writeSync(fd, data);
          bridge.written += data.length;
        } catch {
          // The line hung up under the page: its port is gone.
          end();
          socket.close();
        }
        return;
      }
      const message = JSON.parse(String(data));
      if (message.op !== "open") return;
      try {
        fd = fs.openSync(ptyPath, fs.constants.O_RDWR | fs.constants.O_NOCTTY | fs.constants.O_NONBLOCK);
        execFileSync("stty", ["-F", ptyPath, String(message.baud), "raw", "-echo", "cs8", "-parenb",
                              "-cstopb", "clocal", "-crtscts"], { stdio: "ignore" });
      } catch {
        end();
        socket.close();
        return;
      }
      bridge.opens.push(message.baud);
      input = new tty.ReadStream(fd);
      input.on("data", (bytes) => socket.send(bytes, { binary: true }));
      input.on("error", () => socket.close());
      socket.send(JSON.stringify({ op: "opened" }));
    });
    socket.on("close", end);
  });

  bridge.url = `ws://127.0.0.1:${server.address().port}/`;
  bridge.ptyPath = ptyPath;
  // A line to the emulator's standard input: "unplug", "hangup", ...
  bridge.control = (line) => sim.stdin.write(`${line}\n`);
  bridge.close = async () => {
    for (const client of server.clients) client.terminate();
    await new Promise((resolve) => server.close(resolve));
    sim.stdin.end();
    await new Promise((resolve) => (sim.exitCode !== null ? resolve() : sim.once("exit", resolve)));
  };
  return bridge;
}
