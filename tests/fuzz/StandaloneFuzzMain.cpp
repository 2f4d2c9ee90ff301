// Runs a fuzz target without libFuzzer (compilers without it, and CI): every file given,
// or every file in a folder given, then a number of random mutations of those inputs.
//   fuzz_target [--mutations N] [--seed S] [-max_len=N] FILE|FOLDER...
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
// The return value is dropped: a target reports a failure by ending the process. An empty array
// still gives a non-null pointer, with size 0.
void RunOneInput(const QByteArray& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

// Works on its own copy, so the caller's input stays as it was. Between 1 and 8 edits are made,
// each on the result of the one before.
QByteArray Mutate(QByteArray bytes, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    // Drawn again for each edit because the length changes; an empty array takes 0, which avoids a
    // modulo by zero.
    const auto at = bytes.isEmpty() ? 0 : static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bytes.size()));
    switch (random() % 6) {
      case 0:
        if (!bytes.isEmpty()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        if (!bytes.isEmpty()) bytes[at] = "<>\0\xFF\x7F"[random() % 5];
        break;
      case 2: bytes.remove(at, 1 + static_cast<qsizetype>(random() % 16)); break;
      // The only edit that can make an empty array grow again.
      case 3: bytes.insert(at, QByteArray(1 + static_cast<int>(random() % 16), static_cast<char>(random()))); break;
      // Since at is below the size, this always shortens a non-empty array: 10 bytes with at 4
      // keep the first 4, and at 0 leaves none.
      case 4: bytes.truncate(at); break;
      case 5:
        if (at + 4 < bytes.size()) {
          // About one time in three a full 32-bit value, otherwise one below 256, so that small
          // counts and lengths turn up often.
          const std::uint32_t n = random() % 3 == 0 ? static_cast<std::uint32_t>(random()) : random() % 256;
          std::memcpy(bytes.data() + at, &n, 4);
        }
        break;
    }
  }
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  long mutations = 0;
  long maxLength = 0;  // 0: no bound
  unsigned seed = 1;
  std::vector<QByteArray> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strncmp(argv[i], "-max_len=", 9) == 0) {
      maxLength = std::strtol(argv[i] + 9, nullptr, 10);
    } else {
      const QString path = QString::fromLocal8Bit(argv[i]);
      QStringList files;
      if (QFileInfo(path).isDir()) {
        // Sorted by name, because a seed picks inputs by index and repeats a run only if their
        // order is the same. Subfolders are not entered.
        for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name)) files << QDir(path).filePath(name);
      } else {
        files << path;
      }
      for (const QString& file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
          std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
          return 2;
        }
        inputs.push_back(in.readAll());
      }
    }
  }
  // Keeps the modulo by inputs.size() below from dividing by zero, and runs the target once on
  // empty data.
  if (inputs.empty()) inputs.emplace_back();
  for (const QByteArray& input : inputs) RunOneInput(input);
  std::mt19937 random(seed);
  for (long m = 0; m < mutations; ++m) {
    QByteArray input = Mutate(inputs[static_cast<std::size_t>(random() % inputs.size())], random);
    // Eight inserts of 16 bytes can add 128 bytes, so the bound is applied after mutating; the
    // inputs as read are run uncut.
    if (maxLength > 0 && input.size() > maxLength) input.truncate(static_cast<qsizetype>(maxLength));
    RunOneInput(input);
  }
  std::printf("%zu inputs, %ld mutations: no crash\n", inputs.size(), mutations);
  return 0;
}
