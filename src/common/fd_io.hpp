// The descriptor layer: reading and writing descriptors, opening, replacing and removing files,
// the system's error texts and the process's start-up. The one place that knows the platform.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

namespace offsetdb {

/// The descriptors of the standard streams.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

/// Readies the process: a reader that goes away and a file size limit turn into failed writes
/// rather than signals, and a standard stream that was closed stays unusable while no file can
/// take its number.
void prepare_process() noexcept;

/// Makes standard input and output carry bytes as they are, for the batch modes. The dialogue's
/// console stays as the platform has it, which on Windows turns CR LF into a line break and
/// Ctrl-Z into the end of the input, and a line break into CR LF on the way out.
void use_binary_standard_streams() noexcept;

/// Reads up to size bytes; returns the count, 0 at the end of the input, or -1 with errno set.
std::ptrdiff_t read_some(int fd, void* data, std::size_t size) noexcept;

/// Writes all size bytes; returns 0, or the errno of the write that failed.
int write_all(int fd, const void* data, std::size_t size) noexcept;

/// Moves a seekable input back by count bytes; returns false when it cannot seek.
bool seek_back(int fd, std::size_t count) noexcept;

/// Opens a file for reading; returns its descriptor, or -1 with errno set.
int open_input(const char* path) noexcept;

/// Closes a descriptor; returns 0, or the errno of a close that failed.
int close_descriptor(int fd) noexcept;

/// The system's text for an error that a function here returned, or for an errno value.
const char* error_text(int error) noexcept;

/// The most bytes a path may have, its terminating zero included.
inline constexpr std::size_t max_path_size = 4096;

/// What a name stands for, as far as replacing it goes.
enum class FileKind : std::uint8_t {
  absent,  ///< Nothing has the name yet.
  plain,   ///< A regular file of one name.
  shared,  ///< A regular file of several names (hard links).
  other,   ///< A device, a FIFO, a directory: anything that is not a regular file.
};

/// The most bytes an access control list may have, as the system stores it.
inline constexpr std::size_t max_access_list_size = 65536;

/// What a name stands for as looked at once, and what a file that replaces it must keep of it.
struct ExistingFile {
  /// The access control list beyond the permission bits, as the system stores it; empty when
  /// the file has none. First, before every field a run writes: its unwritten room then lies in
  /// pages the kernel never has to give, and the fields after it on one page with what follows.
  std::array<unsigned char, max_access_list_size> access_list;  // only access_list_size filled
  FileKind kind = FileKind::absent;
  /// Which file it is: an open of the name that finds another file has found a name changed
  /// since the look.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;   ///< The permission bits, where the platform has them.
  std::uint32_t owner = 0;  ///< The owner and group, where the platform has them.
  std::uint32_t group = 0;
  std::size_t access_list_size = 0;  ///< The bytes of access_list in use.
  /// False when the file has an access list that cannot be carried over.
  bool access_list_kept = true;
  /// For a new name: mode and access_list are what the directory's default list gives a file
  /// opened with mode 0666, the umask not applying; where the default list cannot be read, the
  /// owner's alone.
  bool inherits_default = false;
  /// The directory lets no name in it be removed or replaced (append-only).
  bool names_kept = false;

  /// Forgets what was known, leaving the list's room as it is: a run writes it at most once.
  void forget() noexcept {
    kind = FileKind::absent;
    device = inode = 0;
    mode = owner = group = 0;
    access_list_size = 0;
    access_list_kept = true;
    inherits_default = false;
    names_kept = false;
  }
};

/// Follows symbolic links from path to the name of what they lead to, which may not exist yet,
/// and writes it into resolved; returns 0 or the error (ELOOP, ENAMETOOLONG, ...). Where path,
/// or a link on the way, reaches one of the process's descriptors through the system's folder
/// of them (/dev/stdout, /dev/fd/N, /proc/self/fd/N, however spelt), sets descriptor to it, and
/// otherwise to -1.
[[nodiscard]] int resolve_links(const char* path, std::span<char, max_path_size> resolved,
                                int& descriptor) noexcept;

/// Returns 0 when fd is open for writing, or the error (EBADF).
[[nodiscard]] int check_writable(int fd) noexcept;

/// The error of a look at a name, or of an open of it, that found it changed since it was
/// resolved or looked at: the name is to be resolved again.
inline constexpr int name_changed = EAGAIN;

/// Looks at the file path names, once; returns 0 or the error: EACCES or EPERM for a regular
/// file that the user may not write, name_changed when path has become a link.
[[nodiscard]] int inspect_file(const char* path, ExistingFile& existing) noexcept;

/// True when the new file fd has the owner and group of existing, or existing is absent.
[[nodiscard]] bool owned_as(int fd, const ExistingFile& existing) noexcept;

/// Gives the new file fd what existing had (its mode and access list), or for a new name what
/// a file opened with mode 0666 would get; returns 0 or the error.
[[nodiscard]] int set_protection(int fd, const ExistingFile& existing) noexcept;

/// Opens what is not a regular file (a device, a FIFO) for writing, as a shell redirection does;
/// returns its descriptor, or -1 with errno set, name_changed when path no longer names the file
/// that existing looked at.
int open_output(const char* path, const ExistingFile& existing) noexcept;

/// Opens the file that existing looked at for writing without cutting it, or creates it where
/// existing found nothing; returns its descriptor, or -1 with errno set, name_changed when path
/// no longer names that file.
int open_in_place(const char* path, const ExistingFile& existing) noexcept;

/// Creates a file for reading and writing without a name, readable and writable by its owner
/// alone, in the directory of path; returns its descriptor, or -1 with errno set (EOPNOTSUPP
/// where the file system cannot).
int create_nameless(const char* path) noexcept;

/// Gives the nameless file fd the name path, which must not be taken; returns 0 or the error.
int give_name(int fd, const char* path) noexcept;

/// Waits until no other process holds a lock on fd's file, then locks it for writing (flock and
/// POSIX record locks alike) until fd is closed; returns 0 or the error.
[[nodiscard]] int lock_for_writing(int fd) noexcept;

/// Creates a file for reading and writing that must not exist yet, readable and writable by its
/// owner alone; returns its descriptor, or -1 with errno set (EEXIST when the name is taken).
int create_private(const char* path) noexcept;

/// Creates a file for writing that must not exist yet, as a shell redirection would make it;
/// returns its descriptor, or -1 with errno set.
int create_new(const char* path) noexcept;

/// Puts the whole of the file from in the place of what the file to holds: room for all of it
/// is reserved before the first byte of to changes, and to takes the new length last. Returns 0
/// or the error, to unchanged when the room cannot be had, and no room kept beyond its end on
/// any failure. Interrupts are the caller's to hold.
[[nodiscard]] int copy_over(int from, int to) noexcept;

/// The directory for temporary files, with its separator at the end.
[[nodiscard]] const char* temporary_directory() noexcept;

/// True when the descriptors one and other have the same file open.
[[nodiscard]] bool same_open_file(int one, int other) noexcept;

/// True when output is the regular file that input reads and input has not reached its end:
/// what is written would be read again, without end.
[[nodiscard]] bool reads_own_output(int input, int output) noexcept;

/// Gives the file from the name to, replacing what was there; returns 0 or the error.
int rename_over(const char* from, const char* to) noexcept;

/// Removes a file's name; a file still open goes when it is closed. A name that cannot be
/// removed is left empty.
void remove_file(const char* path) noexcept;

/// Fills data with bytes from the system's random source.
void fill_random(void* data, std::size_t size) noexcept;

/// Names the file that an interrupt (any signal that ends the program by default and that was
/// not ignored when it started; on Windows Ctrl-C, Ctrl-Break or the console's closing) removes
/// before the program ends as that interrupt would end it; nullptr for none. path must stay
/// valid until it is replaced.
void remove_on_interrupt(const char* path) noexcept;

/// Holds interrupts back until release_interrupts, so that a file and the name an interrupt
/// removes change together, and a copy into a target is not cut; the two do not nest. The first
/// hold sets up the interrupts' handling, before any name is there to remove.
void hold_interrupts() noexcept;

/// Lets interrupts through again, one that came meanwhile first.
void release_interrupts() noexcept;

/// Interrupts held back for the lifetime of the object.
class HeldInterrupts {
 public:
  HeldInterrupts() noexcept { hold_interrupts(); }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
  ~HeldInterrupts() { release_interrupts(); }
};

/// Ends the program as a closed pipe would have ended it, had it not been ignored; returns only
/// when whoever started the program ignores a closed pipe, which then is an error to report.
void end_by_broken_pipe() noexcept;

/// The length of the directory part of path, its last separator included.
[[nodiscard]] std::size_t directory_length(const char* path) noexcept;

}  // namespace offsetdb
