// Checks the GitHub Actions workflows against what is known of the actions
// and runners they use (tests/workflow/actions.json), which no linter here
// knows: every action pinned to the commit of a known release, with that
// release in a comment; every with: key one of its inputs; every runner
// label a current one; every shell a known one; every run: script that a
// POSIX shell runs free of syntax errors (bash -n, with each ${{ }} as a
// word); tools/test's default legs each run once over the jobs' matrix rows
// (tools/test's own list, read from the script); every step after a job's
// tests running when a test failed; and the release job needing the tag
// check, a check of the release's signing, and every job that tests.
//
//   node tests/scripts/check-workflow-facts.mjs <yaml package folder> <facts.json> <workflow> ...
//
//   uses: / with: / runs-on: / shell: / run:                  result
//   owner/action@<known commit> # <its version>, known keys     ok
//   owner/action@v1, or another commit, or no comment          "not pinned ..."
//   a key the action does not take                              "takes no input ..."
//   windows-2019                                                "not a current runner"
//   msys3 {0}                                                   "no shell ..."
//   a script with an unclosed if                                "bash -n: ..."
//   tools/test's legs over the matrix rows: each once           ok
//   a leg in no row, or in two                                  "leg ...: run by 0 job rows"
//   a job that runs tools/release, and needs: ...               ok where it names the tag
//                                                               check and every testing job,
//                                                               else "does not need job ...";
//                                                               one of its needs checks the
//                                                               signing (--check-signing)
//   a step after ctest's with no always() or !cancelled()       "skipped when a test failed"
//   tools/release --check-signing || true, or continue-on-error  "must be a step of its own
//                                                               that can fail"
//   a Windows job's ctest with no tools\win\pin-console-host.cmd  "the classic console host is
//   step before it                                               not pinned before the tests"
//   a step that writes size-budget.txt's summary, failing under  "fails with no gcc, clang or
//   bash -eo pipefail with gcc, clang and ld off PATH            ld on PATH"
//   the same whose row takes more than a version's first line    "fails with a gcc and an ld
//                                                                whose versions span lines"
//   attest-build-provenance whose if: does not leave out a       "attests a private
//   private repository                                           repository's build"
//   a "## Build provenance" step not only for a private one      "says a release has no build
//                                                                provenance where it may"
//   steps.<id>.outcome == 'succes' (not success, failure,         "is no outcome"
//   cancelled or skipped)
//   steps.<id> where the job has no step of that id              "names no step"
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [folder, factsFile, ...files] = process.argv.slice(2);
const require = createRequire(pathToFileURL(folder + "/"));
const YAML = require("yaml");
const facts = JSON.parse(readFileSync(factsFile, "utf8"));
const POSIX = ["bash", "sh", "msys2 {0}"];

let faults = 0;
let checked = 0;
function fault(file, where, what) {
  console.log(`${file}: ${where}: ${what}`);
  faults += 1;
}

// runs-on as labels: a matrix expression stands for each value it can take.
function runnerLabels(job) {
  const runsOn = job["runs-on"];
  const found = [];
  for (const label of [].concat(runsOn ?? [])) {
    const m = /^\$\{\{\s*matrix\.([\w-]+)\s*\}\}$/.exec(String(label));
    if (!m) {
      found.push(String(label));
      continue;
    }
    const matrix = job.strategy?.matrix ?? {};
    for (const row of matrix.include ?? []) if (row[m[1]] !== undefined) found.push(String(row[m[1]]));
    for (const value of [].concat(matrix[m[1]] ?? [])) found.push(String(value));
  }
  return found;
}

function checkUses(file, where, uses, withKeys, comment) {
  const [name, ref] = uses.split("@");
  const action = facts.actions[name];
  if (!action) return fault(file, where, `${uses}: an action of which nothing is known`);
  if (ref !== action.commit || comment !== action.version)
    return fault(file, where, `${uses}${comment ? " # " + comment : ""}: not pinned to ` +
                 `${action.commit} # ${action.version}`);
  for (const key of withKeys)
    if (!action.inputs.includes(key)) fault(file, where, `${name} takes no input ${key}`);
}

function checkScript(file, where, script) {
  const plain = script.replace(/\$\{\{[^}]*\}\}/g, "X");
  const said = spawnSync("bash", ["-n"], { input: plain, encoding: "utf8" });
  if (said.status !== 0) fault(file, where, `bash -n: ${said.stderr.trim().split("\n")[0]}`);
}

// tools/test's legs when none is named: its own list, known=(...).
function defaultLegs() {
  const script = readFileSync(fileURLToPath(new URL("../../tools/test", import.meta.url)), "utf8");
  const m = /^known=\(([^)]*)\)/m.exec(script);
  if (!m) throw new Error("tools/test: no list of its legs, known=(...), found");
  return m[1].trim().split(/\s+/);
}

// Each matrix row of a job with its values put in: the job alone where it
// has no matrix.
function matrixRows(job) {
  const include = job.strategy?.matrix?.include;
  return Array.isArray(include) && include.length ? include : [{}];
}
function expandRow(text, row) {
  return text.replace(/\$\{\{\s*matrix\.([\w-]+)\s*\}\}/g, (whole, key) => (key in row ? String(row[key]) : whole));
}
function runs(job, row) {
  return (job.steps ?? []).filter((s) => s.run !== undefined).map((s) => expandRow(String(s.run), row));
}
const TEST_LINE = /(?:^|\s)tools\/test((?:[ \t]+[\w-]+)*)[ \t]*$/m;

// Every default leg of tools/test runs in exactly one job row: none dropped
// from the matrix, none run twice.
function checkLegs(file, workflow) {
  const count = new Map(defaultLegs().map((leg) => [leg, 0]));
  let testing = false;
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    for (const row of matrixRows(job)) {
      for (const script of runs(job, row)) {
        for (const line of script.split("\n")) {
          const m = TEST_LINE.exec(line);
          if (!m) continue;
          testing = true;
          const legs = m[1].trim().split(/\s+/).filter(Boolean);
          for (const leg of legs.length ? legs : [...count.keys()]) {
            if (!count.has(leg)) fault(file, `job ${id}`, `leg ${leg}: not one of tools/test's legs`);
            else count.set(leg, count.get(leg) + 1);
          }
        }
      }
    }
  }
  if (!testing) return;
  for (const [leg, n] of count)
    if (n !== 1) fault(file, "tools/test's legs", `leg ${leg}: run by ${n} job rows, not 1`);
}

// The job that publishes a release needs the tag check and every job that
// tests, so that nothing is published before all of them passed.
function checkNeeds(file, workflow) {
  const jobs = Object.entries(workflow.jobs ?? {});
  const scripts = (job) => matrixRows(job).flatMap((row) => runs(job, row)).join("\n");
  const tagChecks = jobs.filter(([, job]) => /tools\/release --check-tag/.test(scripts(job))).map(([id]) => id);
  const testing = jobs.filter(([, job]) => TEST_LINE.test(scripts(job)) || /(?:^|\s)ctest\s/m.test(scripts(job)))
                      .map(([id]) => id);
  for (const [id, job] of jobs) {
    const script = scripts(job);
    if (!/(?:^|\s)tools\/release\s/m.test(script) || /--check-tag/.test(script)) continue;
    const needs = [].concat(job.needs ?? []).map(String);
    for (const wanted of [...tagChecks, ...testing])
      if (!needs.includes(wanted)) fault(file, `job ${id}`, `does not need job ${wanted}`);
    const signingChecked = jobs.some(([other, j]) => needs.includes(other) && checksSigning(j));
    if (!signingChecked) fault(file, `job ${id}`, "needs no job that runs tools/release --check-signing");
  }
  for (const [id, job] of jobs)
    if (/tools\/release --check-signing/.test(scripts(job)) && !checksSigning(job))
      fault(file, `job ${id}`, "tools/release --check-signing must be a step of its own that can " +
                               "fail: that command alone, with no continue-on-error");
}

// A job that runs ctest keeps its evidence when a test failed: every step
// after that one runs all the same (its if: holds always() or !cancelled()).
function checkEvidence(file, workflow) {
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    const steps = job.steps ?? [];
    const tests = steps.findIndex((s) => /(?:^|\s)ctest\s/m.test(String(s.run ?? "")));
    if (tests < 0) continue;
    steps.slice(tests + 1).forEach((step, n) => {
      if (!/always\(\)|!\s*cancelled\(\)/.test(String(step.if ?? "")))
        fault(file, `job ${id}, step ${tests + n + 2}`,
              `${step.name ?? step.uses ?? "a step"}: after the tests, but skipped when a test failed ` +
              "(no always() or !cancelled() in its if:)");
    });
  }
}

// A Windows job's tests run in consoles from the classic host: the step that
// pins it comes before the one that runs ctest.
function checkConsoleHost(file, workflow) {
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    if (!runnerLabels(job).every((label) => label.startsWith("windows"))) continue;
    const steps = job.steps ?? [];
    const tests = steps.findIndex((s) => /(?:^|\s)ctest\s/m.test(String(s.run ?? "")));
    if (tests < 0) continue;
    const pin = steps.findIndex((s) => /tools\\win\\pin-console-host\.cmd/.test(String(s.run ?? "")));
    if (pin < 0 || pin > tests)
      fault(file, `job ${id}`, "the classic console host is not pinned before the tests " +
                               `(tools\\win\\pin-console-host.cmd ${pin < 0 ? "in no step" : "after ctest"})`);
  }
}

// A folder of every program on PATH but gcc, clang and ld (and their
// versioned names), as a runner may lack them.
function pathWithoutTools() {
  const bin = mkdtempSync(join(tmpdir(), "no-tools-"));
  const seen = new Set();
  for (const dir of (process.env.PATH ?? "").split(":").filter(Boolean)) {
    let names = [];
    try { names = readdirSync(dir); } catch { continue; }
    for (const name of names) {
      if (seen.has(name) || /^(gcc|clang|ld)([-.].*)?$/.test(name)) continue;
      seen.add(name);
      try { symlinkSync(join(dir, name), join(bin, name)); } catch {}
    }
  }
  return bin;
}

// Stand-ins for the compiler and the linker whose versions span lines, as
// gcc's and ld's do: the summary's row takes the first line of each.
const MULTILINE = { gcc: "gcc (stand-in) 1.2.3\nCopyright (C) the stand-in", ld: "GNU ld (stand-in) 4.5\nCopyright (C) the stand-in" };
function pathWithMultilineTools(without) {
  const bin = mkdtempSync(join(tmpdir(), "multiline-tools-"));
  for (const name of readdirSync(without)) symlinkSync(join(without, name), join(bin, name));
  for (const [name, version] of Object.entries(MULTILINE))
    writeFileSync(join(bin, name), `#!/bin/sh\nprintf '%s\\n' '${version.replace(/\n/g, "' '")}'\n`, { mode: 0o755 });
  return bin;
}

// The step that puts the program's size in the summary names the compiler
// and the linker: with none of them there, it still passes, as setup-msys2
// runs it (bash -eo pipefail), for each matrix row, and says "unknown"; with
// tools whose versions span lines, its row is one line with the first line
// of each version.
//   PATH                          the summary's last line
//   no gcc, clang or ld           | 2 | 12288 | unknown | unknown |
//   gcc and ld of two lines each  | 2 | 12288 | <gcc's first line> | <ld's first line> |
function checkSizeStep(file, workflow) {
  let bin = null, tools = null;
  const first = (name) => MULTILINE[name].split("\n")[0];
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    (job.steps ?? []).forEach((step, n) => {
      if (!/size-budget\.txt/.test(String(step.run ?? ""))) return;
      bin ??= pathWithoutTools();
      tools ??= pathWithMultilineTools(bin);
      for (const row of matrixRows(job)) {
        const preset = String(row.preset ?? "preset");
        const runs = [["with no gcc, clang or ld on PATH", bin, "| 2 | 12288 | unknown | unknown |"],
                      ["with a gcc and an ld whose versions span lines", tools,
                       `| 2 | 12288 | ${first("gcc")} | ${first("ld")} |`]];
        for (const [how, path, wanted] of runs) {
          const work = mkdtempSync(join(tmpdir(), "size-step-"));
          mkdirSync(join(work, "build", preset), { recursive: true });
          writeFileSync(join(work, "build", preset, "runwait.exe"), "MZ");
          writeFileSync(join(work, "build", preset, "size-budget.txt"), "12288\n");
          const script = expandRow(String(step.run), row);
          const said = spawnSync("/bin/bash", ["--noprofile", "--norc", "-eo", "pipefail", "-c", script], {
            cwd: work, encoding: "utf8",
            env: { PATH: path, GITHUB_STEP_SUMMARY: join(work, "summary.md") },
          });
          let summary = "";
          try { summary = readFileSync(join(work, "summary.md"), "utf8"); } catch {}
          rmSync(work, { recursive: true, force: true });
          const last = summary.trim().split("\n").pop() ?? "";
          if (said.status !== 0 || last !== wanted)
            fault(file, `job ${id}, step ${n + 1}`, `${step.name ?? "a step"} (${preset}): fails ${how} ` +
                  `(status ${said.status}${said.stderr ? ": " + said.stderr.trim() : ""}; ` +
                  `summary's last line: ${JSON.stringify(last)}, not ${JSON.stringify(wanted)})`);
        }
      }
    });
  }
  if (bin) rmSync(bin, { recursive: true, force: true });
  if (tools) rmSync(tools, { recursive: true, force: true });
}

// What a step's expressions say of other steps: each steps.<id> names a step
// of the same job that has that id, and each comparison of an outcome or a
// conclusion is with a value GitHub gives (a misspelt one is never equal, and
// the step it guards then never runs, silently).
const OUTCOMES = ["success", "failure", "cancelled", "skipped"];
function checkStepReferences(file, workflow) {
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    const ids = new Set((job.steps ?? []).map((s) => s.id).filter(Boolean));
    (job.steps ?? []).forEach((step, n) => {
      const where = `job ${id}, step ${n + 1}`;
      const text = JSON.stringify([step.if ?? "", step.run ?? "", step.with ?? {}, step.env ?? {}]);
      for (const m of text.matchAll(/steps\.([\w-]+)/g))
        if (!ids.has(m[1])) fault(file, where, `steps.${m[1]} names no step of job ${id}`);
      const compared = /steps\.[\w-]+\.(?:outcome|conclusion)\s*[!=]=\s*'([^']*)'|'([^']*)'\s*[!=]=\s*steps\.[\w-]+\.(?:outcome|conclusion)/g;
      for (const m of text.matchAll(compared)) {
        const value = m[1] ?? m[2];
        if (!OUTCOMES.includes(value)) fault(file, where, `'${value}' is no outcome (${OUTCOMES.join(", ")})`);
      }
    });
  }
}

// GitHub Free, Pro and Team refuse attestations for private repositories:
// the attest step leaves them out, or the release fails after its build; the
// step that says a release has no provenance runs exactly there, and nowhere
// else.
//   step                               its if: must be
//   uses attest-build-provenance       ${{ !github.event.repository.private }}
//   writes "## Build provenance"       ${{ github.event.repository.private }}
function checkAttestation(file, workflow) {
  const ifIs = (step, not) => new RegExp(`^\\$\\{\\{\\s*${not ? "!\\s*" : ""}github\\.event\\.repository\\.private\\s*\\}\\}$`)
    .test(String(step.if ?? "").trim());
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    (job.steps ?? []).forEach((step, n) => {
      if (String(step.uses ?? "").startsWith("actions/attest-build-provenance@") && !ifIs(step, true))
        fault(file, `job ${id}, step ${n + 1}`, "attests a private repository's build, which GitHub " +
                                               "refuses (no if: ${{ !github.event.repository.private }})");
      if (/## Build provenance/.test(String(step.run ?? "")) && !ifIs(step, false))
        fault(file, `job ${id}, step ${n + 1}`, "says a release has no build provenance where it may have " +
                                               "one (no if: ${{ github.event.repository.private }})");
    });
  }
}

// The step that makes a release tells it the run it belongs to and what
// the Windows jobs it needs gave, which its papers then say:
//   RUNWAIT_RELEASE_RUN       ${{ github.run_id }}
//   RUNWAIT_RELEASE_WINDOWS   ${{ needs.<a needed job on Windows runners>.result }}
function checkReleaseRun(file, workflow) {
  const jobs = workflow.jobs ?? {};
  for (const [id, job] of Object.entries(jobs)) {
    const needs = [].concat(job.needs ?? []).map(String);
    (job.steps ?? []).forEach((step, n) => {
      if (!/(?:^|\s)tools\/release --this-commit\s/m.test(String(step.run ?? ""))) return;
      const env = step.env ?? {};
      const where = `job ${id}, step ${n + 1}`;
      if (!/^\$\{\{\s*github\.run_id\s*\}\}$/.test(String(env.RUNWAIT_RELEASE_RUN ?? "").trim()))
        fault(file, where, "makes a release that is not told its run (RUNWAIT_RELEASE_RUN: ${{ github.run_id }})");
      const result = /^\$\{\{\s*needs\.([\w-]+)\.result\s*\}\}$/.exec(String(env.RUNWAIT_RELEASE_WINDOWS ?? "").trim());
      const labels = result && needs.includes(result[1]) && jobs[result[1]] ? runnerLabels(jobs[result[1]]) : [];
      const windows = labels.length > 0 && labels.every((label) => label.startsWith("windows"));
      if (!windows)
        fault(file, where, "makes a release that is not told what its Windows jobs gave " +
                           "(RUNWAIT_RELEASE_WINDOWS: ${{ needs.<a needed Windows job>.result }})");
    });
  }
}

// Whether a job checks the release's signing so that a refusal fails it: a
// step that is that command alone (no "|| true" after it), neither the step
// nor the job going on after an error.
function checksSigning(job) {
  if (job["continue-on-error"]) return false;
  return (job.steps ?? []).some((s) => String(s.run ?? "").trim() === "tools/release --check-signing" &&
                                       !s["continue-on-error"]);
}

for (const file of files) {
  const text = readFileSync(file, "utf8");
  // The release comment is not part of the YAML, so uses: lines are read as
  // text: the comments of each action, in the order its steps come.
  const comments = new Map();
  for (const line of text.split("\n")) {
    const m = /uses:\s*(\S+)\s*(?:#\s*(\S+))?/.exec(line);
    if (m) comments.set(m[1], [...(comments.get(m[1]) ?? []), m[2]]);
  }
  const workflow = YAML.parse(text);
  checkLegs(file, workflow);
  checkNeeds(file, workflow);
  checkEvidence(file, workflow);
  checkConsoleHost(file, workflow);
  checkSizeStep(file, workflow);
  checkAttestation(file, workflow);
  checkReleaseRun(file, workflow);
  checkStepReferences(file, workflow);
  for (const [id, job] of Object.entries(workflow.jobs ?? {})) {
    for (const label of runnerLabels(job)) {
      if (!facts.runners.includes(label)) fault(file, `job ${id}`, `runs-on ${label}: not a current runner`);
    }
    const jobShell = job.defaults?.run?.shell ?? workflow.defaults?.run?.shell;
    const windows = runnerLabels(job).every((label) => label.startsWith("windows"));
    (job.steps ?? []).forEach((step, n) => {
      const where = `job ${id}, step ${n + 1}`;
      checked += 1;
      if (step.uses) checkUses(file, where, step.uses, Object.keys(step.with ?? {}), (comments.get(step.uses) ?? []).shift());
      if (step.run === undefined) return;
      const shell = step.shell ?? jobShell ?? (windows ? "pwsh" : "bash");
      if (!facts.shells.includes(shell)) return fault(file, where, `no shell ${shell}`);
      if (POSIX.includes(shell)) checkScript(file, where, String(step.run));
    });
  }
}
console.log(faults === 0 ? `workflow facts: ${files.length} workflow(s), ${checked} steps, nothing to say`
                         : `workflow facts: ${faults} problem(s)`);
process.exit(faults === 0 && checked > 0 ? 0 : 1);
