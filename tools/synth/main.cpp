// hw_synth: renders every sound and music loop of the game into a folder of WAV files.
// Runs at build time, so it is deterministic and checks each clip before writing it.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "checks.hpp"
#include "recipes.hpp"
#include "wav.hpp"

namespace {

// Exit status 2 marks a bad command line; main returns 1 when a clip fails to render, check or
// write.
int usage() {
    std::fprintf(stderr, "usage: hw_synth [-v] <output folder>\n");
    return 2;
}

// steady_clock does not jump when the system time is changed, so a duration cannot come out
// negative.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What is kept of a clip for the report. The samples themselves are freed when produce returns.
struct Produced {
    synth::ClipStats stats;
    std::size_t bytes = 0;
    double renderMs = 0.0;
};

// Renders, checks, writes and reads back one clip. Recipes share no state, so several of
// these run side by side.
Produced produce(const synth::Recipe& recipe, const std::filesystem::path& folder) {
    try {
        const auto start = std::chrono::steady_clock::now();
        const synth::Buffer clip = recipe.make();
        Produced done;
        // Taken before checking and writing, so renderMs covers the recipe alone.
        done.renderMs = msSince(start);
        done.stats = synth::checkClip(recipe, clip);
        // The same pcm goes to the encoder and to verifyWavFile, so the file is compared with the
        // samples it was made from.
        const auto pcm = synth::toPcm16(clip);
        const auto image = synth::encodeWav(pcm);
        const auto path = folder / (std::string(recipe.name) + ".wav");
        synth::writeFile(path, image);
        synth::verifyWavFile(path, pcm);
        done.bytes = image.size();
        return done;
    } catch (const std::exception& e) {
        // Puts the clip's name in front of the message, since main sees the error later through a
        // future and could not tell which job threw it.
        throw std::runtime_error(std::string(recipe.name) + ": " + e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    const char* outArg = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-v") {
            verbose = true;
        } else if (!arg.empty() && arg[0] != '-' && outArg == nullptr) {
            // A second folder, an empty argument or an unknown option falls through to usage.
            outArg = argv[i];
        } else {
            return usage();
        }
    }
    if (outArg == nullptr) return usage();

    const auto started = std::chrono::steady_clock::now();
    try {
        const std::filesystem::path out(outArg);
        // Done before the jobs start, because they write into this folder in parallel. An existing
        // folder is not an error.
        std::filesystem::create_directories(out);

        // Pointers into the recipe lists stay valid because both lists are function-local statics
        // that are not changed.
        std::vector<const synth::Recipe*> all;
        std::set<std::string_view> seen;
        for (const auto* list : {&synth::effectRecipes(), &synth::musicRecipes()}) {
            for (const synth::Recipe& recipe : *list) {
                // Names become file names, so a duplicate would have two jobs writing one file at
                // once.
                if (!seen.insert(recipe.name).second)
                    throw std::runtime_error(std::string(recipe.name) + ": name used twice");
                all.push_back(&recipe);
            }
        }

        std::vector<std::future<Produced>> jobs;
        jobs.reserve(all.size());
        // launch::async starts the work now instead of deferring it to get(). The references hold
        // because `out` and the recipes outlive the futures.
        for (const synth::Recipe* recipe : all)
            jobs.push_back(
                std::async(std::launch::async, produce, std::cref(*recipe), std::cref(out)));

        // Every job is waited for before reporting, so none is still writing when we exit.
        std::vector<Produced> results;
        // The first failure in list order, not in time.
        std::exception_ptr firstError;
        for (auto& job : jobs) {
            try {
                // get() rethrows the job's exception, and nothing is pushed then. Indexes in
                // results match `all` only once the rethrow below has been passed.
                results.push_back(job.get());
            } catch (...) {
                if (!firstError) firstError = std::current_exception();
            }
        }
        if (firstError) std::rethrow_exception(firstError);

        std::uintmax_t bytes = 0;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const Produced& r = results[i];
            bytes += r.bytes;
            if (verbose) {
                std::printf(
                    "%-16s %7.3f s  peak %6.2f dBFS  rms %6.2f dBFS  seam %.4f  max step %.4f  "
                    "render %.1f ms\n",
                    std::string(all[i]->name).c_str(), r.stats.seconds, r.stats.peakDb,
                    r.stats.rmsDb, r.stats.seamStep, r.stats.maxStep, r.renderMs);
            }
        }
        std::printf("hw_synth: wrote %zu sounds (%.1f MB) to %s in %.0f ms\n", results.size(),
                    static_cast<double>(bytes) / 1e6, out.string().c_str(), msSince(started));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hw_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
