// Runs the file search of actions/upload-artifact, its own @actions/glob at
// the version and with the options that actions.json records, on every
// upload path and attestation subject-path of a job on a Linux runner, each
// matrix row's values put in, in a tree laid out as that job's commands
// leave build/: the JUnit reports where tools/test's legs write them, the
// release's packages, and every Wine prefix with its dosdevices/z: link to
// /, which the search follows. A pattern that walks into a prefix walks
// the whole machine.
//
//   node tests/scripts/check-workflow-uploads.mjs <package folder> <facts.json> <workflow> ...
//
//   a job's pattern, in its tree                     result
//   ends within 30 s, finds files, none in a prefix   ok
//   build/**/junit*.xml (walks / through z:)          "does not end cleanly: did not end
//                                                     within 30 s", or its error
//   finds only a file inside a prefix                 "finds ... inside a Wine prefix"
//   finds nothing                                     "finds nothing"
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";

const [folder, factsFile, ...files] = process.argv.slice(2);
const require = createRequire(pathToFileURL(folder + "/"));
const YAML = require("yaml");
const facts = JSON.parse(readFileSync(factsFile, "utf8"));
const search = facts.search;
const globEntry = join(folder, "node_modules", search.package, "lib", "glob.js");
const installed = JSON.parse(readFileSync(join(folder, "node_modules", search.package, "package.json"), "utf8"));
const SECONDS = 30;

let faults = 0;
let checked = 0;
function fault(where, what) {
  console.log(`${where}: ${what}`);
  faults += 1;
}
if (installed.version !== search.version) {
  fault(globEntry, `${search.package} ${installed.version} installed, not ${search.version}`);
}

// What each of tools/test's legs leaves under build/: its reports and the
// Wine prefixes that it, or tools/setup for it, makes.
const HOST_PREFIXES = ["wineprefix", "wineprefix-window"];
const LEFT = {
  host: { reports: ["host/junit.xml"], prefixes: [] },
  sanitize: { reports: ["sanitize/junit.xml"], prefixes: [] },
  fuzz: { reports: ["fuzz/junit.xml"], prefixes: [] },
  win32: { reports: ["win32/junit.xml"], prefixes: ["wineprefix"] },
  win64: { reports: ["win64/junit.xml"], prefixes: ["wineprefix"] },
  "win32-window": { reports: ["win32/junit-window.xml"], prefixes: HOST_PREFIXES },
  "win64-window": { reports: ["win64/junit-window.xml"], prefixes: HOST_PREFIXES },
  "win32-msys2": { reports: ["win32-msys2/junit.xml"], prefixes: HOST_PREFIXES },
  "win64-msys2": { reports: ["win64-msys2/junit.xml"], prefixes: HOST_PREFIXES },
  arm64: { reports: ["arm64/junit.xml"], prefixes: ["bookworm-arm64/wineprefix"] },
  debian12: {
    reports: ["bookworm/arm64/junit.xml"],
    prefixes: ["bookworm/bookworm-arm64/wineprefix"],
  },
  debian13: {
    reports: ["trixie/win32/junit.xml", "trixie/win64/junit.xml", "trixie/arm64/junit.xml"],
    prefixes: ["trixie/wineprefix", "trixie/bookworm-arm64/wineprefix"],
  },
};
const RELEASE = ["release/runwait-0.0.0-win32.zip", "release/runwait-0.0.0-win64.zip",
                 "release/runwait-0.0.0-arm64.zip", "release/SHA256SUMS", "release/NOTES.md"];

// The tree that a job's run: steps leave: tools/test with its legs (all of
// them when none are named), tools/release's folder.
function layout(root, scripts) {
  const reports = new Set();
  const prefixes = new Set();
  for (const script of scripts) {
    for (const line of script.split("\n")) {
      const test = /(?:^|\s)tools\/test((?:\s+[\w-]+)*)\s*$/.exec(line);
      if (test) {
        const legs = test[1].trim().split(/\s+/).filter(Boolean);
        for (const leg of legs.length ? legs : Object.keys(LEFT)) {
          if (!LEFT[leg]) throw new Error(`tools/test has no leg ${leg}`);
          LEFT[leg].reports.forEach((r) => reports.add(r));
          LEFT[leg].prefixes.forEach((p) => prefixes.add(p));
        }
      }
      if (/(?:^|\s)tools\/release\s/.test(line) && !line.includes("--check-tag")) {
        // tools/release makes no prefix; one left by an earlier command
        // must not be walked all the same.
        RELEASE.forEach((r) => reports.add(r));
        prefixes.add("wineprefix");
      }
    }
  }
  const put = (path, text) => {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, text);
  };
  for (const r of reports) put(join(root, "build", r), "<testsuites/>\n");
  for (const p of prefixes) {
    // A report's name inside the prefix too: found, it shows the walk went in.
    put(join(root, "build", p, "drive_c", "junit.xml"), "<testsuites/>\n");
    mkdirSync(join(root, "build", p, "dosdevices"), { recursive: true });
    symlinkSync("/", join(root, "build", p, "dosdevices", "z:"));
  }
  return [...prefixes].map((p) => join(root, "build", p) + "/");
}

// The search as the action makes it, in a process of its own so that a walk
// that does not end can be stopped.
function find(root, patterns, options) {
  const program = `
    const glob = await import(${JSON.stringify(pathToFileURL(globEntry).href)});
    const globber = await glob.create(process.argv[1], JSON.parse(process.argv[2]));
    process.stdout.write("\\nfound: " + JSON.stringify(await globber.glob()) + "\\n");`;
  const began = Date.now();
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", program, patterns,
                                           JSON.stringify(options)],
                        { cwd: root, encoding: "utf8", timeout: SECONDS * 1000, killSignal: "SIGKILL",
                          maxBuffer: 64 << 20 });
  const took = ((Date.now() - began) / 1000).toFixed(1);
  if (run.error?.code === "ETIMEDOUT" || run.signal) return { error: `did not end within ${SECONDS} s` };
  if (run.status !== 0) {
    const said = run.stderr.split("\n").find((l) => /Error/.test(l)) ?? run.stderr.trim();
    return { error: `failed after ${took} s: ${said}` };
  }
  // The action's own log lines (::debug::) come on standard output too.
  const line = run.stdout.split("\n").reverse().find((l) => l.startsWith("found: "));
  return { files: JSON.parse(line.slice("found: ".length)), took };
}

function expand(text, row) {
  return text.replace(/\$\{\{\s*matrix\.([\w-]+)\s*\}\}/g, (whole, key) => (key in row ? String(row[key]) : whole));
}

function rows(job) {
  const matrix = job.strategy?.matrix;
  if (!matrix) return [{}];
  if (matrix.include && Object.keys(matrix).length === 1) return matrix.include;
  throw new Error("only a matrix of include rows is laid out");
}

const PATTERN_INPUTS = { "actions/upload-artifact": "path", "actions/attest-build-provenance": "subject-path" };
for (const file of files) {
  const workflow = YAML.parse(readFileSync(file, "utf8"));
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    const labels = [].concat(job["runs-on"] ?? []).map(String);
    for (const row of rows(job)) {
      if (labels.some((label) => expand(label, row).startsWith("windows"))) continue;
      const steps = job.steps ?? [];
      const scripts = steps.filter((s) => s.run !== undefined).map((s) => expand(String(s.run), row));
      steps.forEach((step, n) => {
        const input = PATTERN_INPUTS[String(step.uses ?? "").split("@")[0]];
        const given = step.with?.[input];
        if (!input || given === undefined) return;
        const patterns = expand(String(given), row);
        const where = `${file}: job ${id}${row.name ? ` (${row.name})` : ""}, step ${n + 1}, ${input} ` +
                      JSON.stringify(patterns.trim().split("\n").join(", "));
        const hidden = step.with?.["include-hidden-files"] === true;
        const options = { ...search.options, excludeHiddenFiles: !hidden };
        const root = mkdtempSync(join(tmpdir(), "runwait-uploads-"));
        try {
          const prefixes = layout(root, scripts);
          checked += 1;
          const found = find(root, patterns, options);
          if (found.error) return fault(where, `does not end cleanly: ${found.error}`);
          const inside = found.files.filter((f) => prefixes.some((p) => f.startsWith(p)));
          if (inside.length) return fault(where, `finds ${inside[0].slice(root.length + 1)} inside a Wine prefix`);
          if (!found.files.length) return fault(where, "finds nothing");
          console.log(`${where}: ${found.files.length} file(s) in ${found.took} s`);
        } finally {
          rmSync(root, { recursive: true, force: true });
        }
      });
    }
  }
}
console.log(faults === 0 ? `workflow uploads: ${checked} search(es), each ended, found and kept out of the prefixes`
                         : `workflow uploads: ${faults} problem(s)`);
process.exit(faults === 0 && checked > 0 ? 0 : 1);
