#pragma once
// Reads the whitespace-separated reference tables under tests/data/evaluation (numbers in
// the C locale; lines starting with '#' are comments).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <vector>

namespace evaltest {

// The rows of a reference file as lists of fields; empty when the file cannot be read.
inline std::vector<QList<QByteArray>> ReadReferenceRows(const QString& name) {
  std::vector<QList<QByteArray>> rows;
  QFile file(QString::fromUtf8(qgetenv("QUILLON_TEST_DATA")) + "/evaluation/" + name);
  if (!file.open(QIODevice::ReadOnly)) return rows;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    rows.push_back(line.simplified().split(' '));
  }
  return rows;
}

// A field as a double (QByteArray::toDouble ignores the process locale).
inline double Number(const QByteArray& field) { return field.toDouble(); }

// The same pseudo-random sequence as the reference scripts: a 32-bit LCG scaled to [0, 1).
class CLcg {
public:
  explicit CLcg(unsigned seed) : m_state(seed) {}
  double Next() {
    m_state = 1664525u * m_state + 1013904223u;
    return m_state / 4294967296.0;
  }

private:
  unsigned m_state;
};

}  // namespace evaltest
