// The harness's commands: each file cmd_<area>.cpp registers its commands with a static
// TBatchCommand; main() looks them up by name. A command gets its arguments (UTF-8, after the
// command's name) and returns the exit status: 0 done, 1 failed, 2 bad arguments, 3 done partly
// (some inputs unreadable, what was made saved), 130 cancelled.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TJob;
class TDM;
class TLFITS;
class TFITS;
struct TScanOptions;

struct TBatchCommand {
  using TRun = std::function<int(const std::vector<std::string>& Args)>;
  TBatchCommand(std::string Name, std::string Usage, TRun Run);
};

namespace batch {
// Code page 1251 text as UTF-8 for the terminal, and back.
std::string U8(const std::string& Cp1251);
std::string Cp(const std::string& Utf8);
// Runs Work as a job: progress on stderr a few times a second, Ctrl-C cancels, the report at the
// end on stderr. The exit status of the job's outcome (3 for a job done partly).
int RunAsJob(TJob& Job, const std::function<void(TJob&)>& Work);
// The application root of this program (the parent of its folder) made the application
// object's root, with the working-directory table loaded and the libraries' services installed.
void UseProgramRoot();
// Connects D to the line database File (the application root's when empty); false, with the
// file and the reason on standard error, when it cannot be used (a file it made is removed).
bool ConnectLineDb(TDM& D, const std::string& File);
// A failed command leaves no database it created: the file ConnectLineDb made for D is removed.
void DropNewLineDb(TDM& D, const std::string& File);
// False, with the file or folder and "not found" (or what it is instead) on standard error,
// when File is no regular file / Folder no folder. What names it ("table file", ...).
bool RequireFile(const std::string& File, const char* What);
bool RequireFolder(const std::string& Folder, const char* What);
// The program's root (UseProgramRoot) and the project folder: Project (code page 1251) used whole,
// or the demo project when empty. False, with the folder and "not found" on standard error, when
// Project is no folder: nothing is made in its place.
bool UseProject(const std::string& Project);
// A file the user named: as given when it is there (absolute, or relative to the working
// folder), else a relative name looked up in the project folder (letters in any case). False,
// with the place(s) looked in on standard error, when neither holds it.
bool ProjectFile(const std::string& Given, const char* What, std::string& Path);
// The arguments "[--db FILE] [--warn] ONE" of a line-database command: FILE into Db (code page
// 1251), ONE into One; --warn switches warnings on. False on any other argument or without ONE.
bool DbAndOne(const std::vector<std::string>& Args, std::string& Db, std::string& One);
// A scan folder as given (without a trailing "/"), or the folder of a scan name
// yyyymmdd_hhmmss under the scans' data root.
std::string ScanPath(const std::string& Arg);
// A scan folder given as a path (root/yyyy_mm/name, Arg in the code page) makes that root the
// scans' data root, where the session's map files lie; a session name changes nothing.
void DataRootFromScanArg(const std::string& Arg);
// The status of a command whose work covers every slit file of Scan: 0 when each file was read
// (its header, and its cube when Cubes), else 3 with "done partly: K of M slit files read" on
// standard output and the files not read, by name, on standard error.
int ScanPartly(const TLFITS& Scan, bool Cubes);
// The slit file and slit pixel a command names, both counted from 0 as the FITS tab's iX and iY:
// File is the file's index in Scan (or, with ByName, its name), Y its pixel; FileName, YName
// name them in a refusal. 0 with F and Y set; 2 (the reason, then Usage()) for a number out of
// range or no such file; 1, with the slit file named on standard error, when its header could
// not be read.
int SlitPixel(TLFITS& Scan, const std::string& File, const std::string& YArg, const char* FileName,
              const char* YName, bool ByName, TFITS*& F, int32_t& Y);
// 0 when slit file F (Ix in Scan, F null when the scan has none) was read whole; else 1 with the
// file named on standard error and what of it was not read (its header, or its cube).
int SlitFileRead(TLFITS& Scan, const TFITS* F, int32_t Ix);
// "--opts W1 W2 KRC SMOOTH" at Args[A] (the line options a scan is read with, as the FITS tab's
// fields edd6301, edd6302, edKRC, edContSmooth): the four values into O and A onto the last of
// them, each taken as the tab takes its field (ScanOptionsFromTexts: any number, 0 too); false,
// with the reason (BadArg), when four values do not follow or one is no number.
bool ScanOptsArg(const std::vector<std::string>& Args, size_t& A, TScanOptions& O);
// Links Scan to Folder, sets its line options and reads its headers as a job; the job's status.
int LoadScanHeaders(TLFITS& Scan, const std::string& Folder, const TScanOptions& O);
// Prints, on standard error, why the arguments of the running command are refused (the reason
// an argument check gave, else the arguments as given) and that command's usage line; without a
// running command the usage line of every command. Returns 2.
int Usage();
// A reason the running command's arguments are refused ("<ARG>: not a whole number", ...) on
// standard error; the following Usage() adds only the usage line. Returns 2.
int BadArg(const std::string& Reason);
// Argument S of the placeholder Name as a whole number / a finite number within Lo..Hi; false,
// with the reason (BadArg), when it is no such number or out of range.
bool IntArg(const std::string& S, const char* Name, int64_t Lo, int64_t Hi, int32_t& V);
bool RealArg(const std::string& S, const char* Name, double Lo, double Hi, double& V);
// "WxH" of --size, each within Lo..Hi; false with the reason (BadArg) when not.
bool SizeArg(const std::string& S, int32_t Lo, int32_t Hi, int32_t& W, int32_t& H);
// A path the user typed (UTF-8) in code page 1251, "/"-separated; used whole when absolute, else
// relative to the working folder (never joined onto a project or model folder).
std::string UserPath(const std::string& Utf8);
}  // namespace batch
