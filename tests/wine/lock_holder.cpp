// Holds a file the way a spreadsheet program or a backup tool does: open
// for reading, with others allowed to read it but not to open it for
// writing, for a short while in the middle of a run that appends to it.
//
//   lock_holder FILE MIN_BYTES HOLD_MS
//
// Waits (up to 30 s) until FILE holds at least MIN_BYTES bytes, opens it
// with FILE_SHARE_READ only (tried again while the writer has it open),
// keeps it open HOLD_MS milliseconds, closes it and prints
//   held HOLD_MS ms: BEFORE bytes when opened, AFTER bytes when closed
// Exit status 0, or 1 with a message when the file never grew that far.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lock_holder FILE MIN_BYTES HOLD_MS\n");
    return 2;
  }
  const char* name = argv[1];
  const long long min_bytes = std::atoll(argv[2]);
  const DWORD hold_ms = static_cast<DWORD>(std::atol(argv[3]));
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (GetTickCount64() - start > 30000) {
      std::fprintf(stderr, "lock_holder: %s did not reach %lld bytes\n", name, min_bytes);
      return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (GetFileAttributesExA(name, GetFileExInfoStandard, &info) &&
        ((static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) >= min_bytes) {
      HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER before, after;
        GetFileSizeEx(h, &before);
        Sleep(hold_ms);
        GetFileSizeEx(h, &after);
        CloseHandle(h);
        std::printf("held %lu ms: %lld bytes when opened, %lld bytes when closed\n",
                    static_cast<unsigned long>(hold_ms), static_cast<long long>(before.QuadPart),
                    static_cast<long long>(after.QuadPart));
        return 0;
      }
    }
    Sleep(0);
  }
}
