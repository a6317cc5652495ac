/*
 * Builds the bash texts of a sweep's Slurm jobs as strings and leaves it to the caller to put them
 * in files. The array and gather scripts share one prologue and end by handing over to the tool
 * with exec. The submit script ties them together: it has the tool write the jobs anew, submits
 * each array file then in the folder, and makes the gather job wait for the ids it got back.
 */
#include "sweep/SweepJobScripts.h"

#include "sweep/SweepFiles.h"
#include "sweep/SweepTask.h"

namespace {

// The lines every job script starts its work with: the user's set-up, then strict mode.
std::string Prologue(const SJobPaths& paths) {
  // The set-up file is sourced before set -u, because a file that reads an unset variable would
  // end the job under it. Errors in it already count, since -e and pipefail are on by then.
  std::string strText = "set -eo pipefail\n";
  if (!paths.strSetup.empty()) {
    strText += "# The set-up given with --setup (module load ...).\n. " + ShellQuote(paths.strSetup) + "\n";
  }
  // MORVEX is exported after the set-up, so a value the set-up file gives it does not win.
  return strText + "set -u\nexport MORVEX=" + ShellQuote(paths.strMorvex) + "\n";
}

// The words that write the jobs anew, as the submitter runs them.
std::string RewriteWords(const SJobPaths& paths, const SSlurmOptions& options) {
  // The tool and outdir stay shell variables here, so these words work only after SubmitScript's
  // lines that assign both.
  std::string strWords = "\"${tool}\" slurm \"${outdir}\" --resubmit";
  // Each word gets its own --sbatch, which keeps a word with a space in it whole.
  for (const std::string& strWord : options.vSbatch) strWords += " --sbatch " + ShellQuote(strWord);
  if (!paths.strSetup.empty()) strWords += " --setup " + ShellQuote(paths.strSetup);
  if (options.uThrottle > 0) strWords += " --throttle " + std::to_string(options.uThrottle);
  if (options.uMaxArraySize > 0) strWords += " --max-array-size " + std::to_string(options.uMaxArraySize);
  return strWords;
}

}  // namespace

std::string ArrayScript(const SJobPaths& paths, long lThreads, const std::vector<size_t>& vRuns, size_t uTasks,
                        size_t uThrottle) {
  const std::string strTasks = std::to_string(uTasks);
  std::string strText = "#!/bin/bash\n";
  strText += "# Runs of the Morvex sweep in " + ShellQuote(paths.strOutdir) + " with Parallel/ThreadBase " +
             std::to_string(lThreads) + ": " + std::to_string(vRuns.size()) + " runs in " + strTasks +
             " array tasks,\n# task i running those at places i, i + " + strTasks +
             ", ... of the list below. Submitted by ../sweep.sbatch.\n";
  strText += "#SBATCH --job-name=morvex-sweep-t" + std::to_string(lThreads) + "\n";
  // uTasks must be at least 1, as the range ends at uTasks - 1. Eight tasks with a throttle of 3
  // give 0-7%3, and without a throttle 0-7.
  strText +=
      "#SBATCH --array=0-" + std::to_string(uTasks - 1) + (uThrottle > 0 ? "%" + std::to_string(uThrottle) : "") + "\n";
  strText += "#SBATCH --ntasks=1\n#SBATCH --cpus-per-task=" + std::to_string(lThreads) + "\n";
  // The prologue follows the #SBATCH lines because sbatch stops looking for them at the first
  // command.
  strText += Prologue(paths);
  strText += "exec " + ShellQuote(paths.strTool) + " task " + ShellQuote(paths.strOutdir) +
             " \"${SLURM_ARRAY_TASK_ID:?runs as a task of a Slurm array job}\" " + strTasks + " <<'RUNS'\n";
  // The quoted 'RUNS' above keeps the shell from expanding the list. The closing RUNS must stand
  // alone on its line, so the list has to end with a line end.
  return strText + FormatRunNumbers(vRuns) + "RUNS\n";
}

std::string GatherScript(const SJobPaths& paths) {
  std::string strText = "#!/bin/bash\n# Gathers the results of the Morvex sweep in " + ShellQuote(paths.strOutdir) +
                        " once its arrays have ended.\n";
  strText += "#SBATCH --job-name=morvex-sweep-gather\n#SBATCH --ntasks=1\n#SBATCH --cpus-per-task=1\n";
  return strText + Prologue(paths) + "exec " + ShellQuote(paths.strTool) + " gather " + ShellQuote(paths.strOutdir) +
         "\n";
}

std::string LogPattern(const std::string& strPath) {
  std::string strPattern;
  for (char c : strPath) strPattern += c == '%' ? std::string("%%") : std::string(1, c);
  return strPattern;
}

std::string SubmitScript(const SJobPaths& paths, const SSlurmOptions& options) {
  const std::string& strFolder = paths.strFolder;
  std::string strOptions;
  for (const std::string& strWord : options.vSbatch) strOptions += " " + ShellQuote(strWord);
  std::string strText = "#!/bin/bash\n";
  strText += "# Submits the Morvex sweep in " + ShellQuote(paths.strOutdir) +
             " to Slurm: an array job for each\n"
             "# Parallel/ThreadBase of the runs not done yet, then a job that gathers the results once they have\n"
             "# ended. Run it again to resubmit what is not done: the arrays are written anew for the runs still\n"
             "# to do. Written by morvex-sweep slurm.\n";
  strText += "set -euo pipefail\n";
  // The jobs are written anew with the morvex they were first written with.
  strText += "export MORVEX=" + ShellQuote(paths.strMorvex) + "\n";
  strText += "tool=" + ShellQuote(paths.strTool) + "\noutdir=" + ShellQuote(paths.strOutdir) + "\n";
  strText += "folder=" + ShellQuote(strFolder) + "\nlogs=" + ShellQuote(LogPattern(strFolder)) + "\n";
  strText += "options=(" + strOptions + (strOptions.empty() ? "" : " ") + ")\n";
  // Under set -e a failed rewrite ends the script here, before old job files could be submitted.
  strText += RewriteWords(paths, options) + "\n";
  // The -f test skips the bare pattern that the glob leaves when no array file exists. With
  // --parsable sbatch may print "12;cluster", so everything from the semicolon is cut. The ids
  // gather as ":12:15", which makes the dependency "afterany:12:15": the gather job then starts
  // once both arrays have ended, even if tasks failed. A refused array is passed over but still
  // makes the exit status 1.
  strText += R"SH(after="" refused=0
for job in "${folder}"/array-*.sbatch; do
  [ -f "${job}" ] || continue
  # An array that sbatch refuses keeps neither the others nor the gather job from being submitted.
  if ! id="$(sbatch --parsable --chdir="${folder}" --output="${logs}/%x-%A_%a.out" "${options[@]}" "${job}")"; then
    echo "sweep.sbatch: sbatch refused ${job}" >&2
    refused=1
    continue
  fi
  id="${id%%;*}"
  echo "submitted ${job} as array job ${id}"
  after="${after}:${id}"
done
if [ -z "${after}" ]; then
  if [ "${refused}" -eq 0 ]; then echo "every run is done: nothing to submit; gather the results with: ${tool} gather ${outdir}"; fi
  exit "${refused}"
fi
id="$(sbatch --parsable --dependency="afterany${after}" --kill-on-invalid-dep=no --chdir="${folder}" \
  --output="${logs}/%x-%j.out" "${options[@]}" "${folder}/gather.sbatch")"
id="${id%%;*}"
echo "submitted ${folder}/gather.sbatch as job ${id}: it gathers the results once the arrays have ended"
echo "see how far the sweep is with: ${tool} status ${outdir}"
exit "${refused}"
)SH";
  return strText;
}
