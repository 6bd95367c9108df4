// The work behind the file window's buttons that does not touch its
// elements: measuring a folder, copying the ticked files to the other
// medium, deleting, and saving a configuration over an existing file.
// Workers take their paths by value; the window watches gFileWorkerBusy
// for their end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/instrument_fs.h"
#include "platform/os/os_shared_word.h"

// The bytes of every file below a folder; a folder deeper than the
// window's path limit is not walked.
extern uint64_t gFolderSizeTotal;
// Sets gFolderSizeTotal to the size of the folder's files and returns it.
uint64_t GetFolderSize(const std::string& path);

// Copies one file to a target that must not exist yet; progress gets the
// percent done (100 for an empty file). A copy that fails takes its partial
// target with it.
FsError CopyFileNoReplace(const std::string& from, const std::string& to, SharedWord<uint8_t>* progress);

// 1 while a worker runs (the window refuses to start a second).
extern SharedWord<uint8_t> gFileWorkerBusy;

// Deletes each path (a folder with all it holds) on a worker. False when no
// worker could start (nothing is deleted then).
bool StartDeleteWorker(std::vector<std::string> paths);
// Copies each file into destinationRoot under its own name, skipping those
// that exist there, with gCopyProgress per file. False when no worker could
// start.
bool StartCopyFilesWorker(std::vector<std::string> paths, std::string destinationRoot);

// Saves the configuration over the file target: the new image is written
// beside it and renamed over it once whole, so that a refused or failed
// save leaves the old file as it was (and says why). 1 when the file was
// replaced.
int ReplaceConfigurationFile(const char* target);
// The deferred forms, on gCurrentFilePath; both have the shown file window
// list the folder again (UiCommand 15) once done.
void ReplaceConfigurationAction();
void SaveNamedConfigurationAction();
