#include "host/ops_archives.h"

#include "fs/archive_folders.h"
#include "fs/archives.h"
#include "fs/listing.h"

namespace {

// The job lists the folder on its own thread; listDirectory reads the settings under their lock.
Relist relistFrom(App& app) {
    return [&app](const std::string& folder) { listDirectory(app.settings, app.signals, folder); };
}

void letRun(std::thread job) {
    if (job.joinable()) job.detach();
}

}  // namespace

void opCompressToZip(App& app, PathListText sources, std::string destination) {
    // A list that does not decode says "Nothing to compress", as an empty one does.
    letRun(compressToZip(std::move(sources.paths).value_or(std::vector<std::string>{}), destination, app.signals,
                         relistFrom(app)));
}

void opExtractZip(App& app, std::string archive, std::string destination) {
    letRun(extractZip(archive, destination, app.signals, relistFrom(app)));
}

std::string opArchiveConflicts(App&, std::string archive, std::string destination) {
    return archiveConflicts(archive, destination);
}

void opExtractZipAsked(App& app, std::string archive, std::string destination, PasteDecisionsText answers) {
    letRun(extractZipAsked(archive, destination, answers.decisions, app.signals, relistFrom(app)));
}

std::string opArchiveEndings(App&) { return extractableEndingsJson(); }

bool opArchiveNeedsPassword(App&, std::string archive) { return archiveNeedsPassword(archive); }

void opExtractArchiveAsked(App& app, std::string archive, std::string destination, PasteDecisionsText answers,
                           std::string password) {
    letRun(extractZipAsked(archive, destination, answers.decisions, app.signals, relistFrom(app), password));
}

void opCompressToArchive(App& app, PathListText sources, std::string destination, PackFormatText format,
                         PackLevelText level) {
    letRun(compressToArchive(std::move(sources.paths).value_or(std::vector<std::string>{}), destination, format.format,
                             level.level, app.signals, relistFrom(app)));
}

std::string opArchivePackFormats(App&) { return packFormatsJson(); }

void opListArchive(App& app, std::string place) { listArchiveFolder(app.settings, app.signals, place); }

std::string opArchiveEntryFile(App&, std::string place) { return archiveEntryFile(place); }

std::string opArchiveCopyConflicts(App&, PathListText places, std::string destination) {
    return places.paths ? archiveCopyConflicts(*places.paths, destination) : "[]";
}

std::string opArchiveCopyOut(App& app, PathListText places, std::string destination, PasteDecisionsText answers) {
    if (!places.paths) return "";
    return copyOutOfArchive(app.fileJobs, *places.paths, destination, answers.decisions, app.signals, relistFrom(app));
}

void opSetOpenArchivesAsFolders(App& app, bool on) { setOpenArchivesAsFolders(app.settings, on); }

std::string opStartExtractJob(App& app, std::string archive, std::string destination, PasteDecisionsText answers,
                              std::string password) {
    return startExtractJob(app.fileJobs, archive, destination, answers.decisions, password, app.signals,
                           relistFrom(app));
}

std::string opStartCompressJob(App& app, PathListText sources, std::string destination, PackFormatText format,
                               PackLevelText level) {
    // A list that does not decode says "Nothing to compress", as an empty one does.
    return startCompressJob(app.fileJobs, std::move(sources.paths).value_or(std::vector<std::string>{}), destination,
                            format.format, level.level, app.signals, relistFrom(app));
}
