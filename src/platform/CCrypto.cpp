/*
 * Turns a text into encrypted bytes and back with a key taken from a pass phrase. DeriveKey must
 * succeed first; Encrypt then packs the text as an archive string into m_file and EncryptBuffer
 * pads and enciphers it, while Decrypt runs the same steps backwards. m_file carries the plain
 * bytes between the two halves and keeps them until they are replaced or the object is destroyed.
 */
#include "platform/CCrypto.h"

#include <QCryptographicHash>

#include <gcrypt.h>

#include <mutex>

#include "platform/ArchiveString.h"

namespace {
constexpr int kCryptoKeyBytes = 5;    // 40-bit key, no salt
constexpr int kCryptoBlockBytes = 8;  // RC2 block

bool CryptoLibraryReady() {
  static std::once_flag once;
  static bool ready = false;
  // libgcrypt needs the version check before its other functions, as that call initialises it;
  // call_once makes concurrent first users wait for the result.
  std::call_once(once, [] {
    ready = gcry_check_version(GCRYPT_VERSION) != nullptr;
    if (ready) gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
  return ready;
}

// RC2-40 in CBC mode with a zero IV over whole blocks, in place.
bool CryptoRunCipher(const QByteArray& key, QByteArray& data, bool encrypt) {
  gcry_cipher_hd_t h = nullptr;
  if (gcry_cipher_open(&h, GCRY_CIPHER_RFC2268_40, GCRY_CIPHER_MODE_CBC, 0) != 0) return false;
  const unsigned char iv[kCryptoBlockBytes] = {};
  bool ok = gcry_cipher_setkey(h, key.constData(), static_cast<size_t>(key.size())) == 0 &&
            gcry_cipher_setiv(h, iv, sizeof iv) == 0;
  if (ok) {
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    const auto n = static_cast<size_t>(data.size());
    ok = (encrypt ? gcry_cipher_encrypt(h, p, n, nullptr, 0) : gcry_cipher_decrypt(h, p, n, nullptr, 0)) == 0;
  }
  gcry_cipher_close(h);
  return ok;
}
}  // namespace

namespace MFC {

CCrypto::CCrypto() = default;

CCrypto::~CCrypto() {
  // The key and the plain bytes do not outlive the object in freed memory.
  m_key.fill('\0');
  m_file.fill('\0');
}

bool CCrypto::DeriveKey(const QString& passPhrase) {
  // The old key goes before anything can fail, so a failed call leaves no key instead of the
  // previous one.
  m_key.fill('\0');
  m_key.clear();
  m_bHasKey = false;
  if (!CryptoLibraryReady()) return false;
  QByteArray units;
  units.reserve(passPhrase.size() * 2);
  for (const QChar c : passPhrase) {
    units.append(static_cast<char>(c.unicode() & 0xFF));
    units.append(static_cast<char>(c.unicode() >> 8));
  }
  // Hashes the UTF-16 code units low byte first and keeps the first 5 of the 16 MD5 bytes; an
  // empty phrase also yields a key.
  m_key = QCryptographicHash::hash(units, QCryptographicHash::Md5).left(kCryptoKeyBytes);
  units.fill('\0');
  m_bHasKey = m_key.size() == kCryptoKeyBytes;
  return m_bHasKey;
}

bool CCrypto::Encrypt(const QString& text, QByteArray& out) {
  if (!m_bHasKey) return false;
  m_file.clear();
  AppendArchiveString(m_file, text);
  return EncryptBuffer(out);
}

bool CCrypto::Decrypt(const QByteArray& in, QString& text) {
  if (!m_bHasKey || !DecryptBuffer(in)) return false;
  qsizetype pos = 0;
  QString result;
  // Requiring the string to end exactly at the last byte rejects left-over data; text is assigned
  // only after this test.
  if (!ReadArchiveString(m_file, pos, result) || pos != m_file.size()) return false;
  text = result;
  return true;
}

bool CCrypto::EncryptBuffer(QByteArray& out) {
  if (!m_bHasKey) return false;
  QByteArray data = m_file;
  // 13 bytes get 3 bytes of value 3; 16 bytes get a whole extra block of eights, so the last byte
  // is always a count that DecryptBuffer can remove.
  const int pad = kCryptoBlockBytes - static_cast<int>(data.size() % kCryptoBlockBytes);
  data.append(pad, static_cast<char>(pad));
  if (!CryptoRunCipher(m_key, data, true)) return false;
  out = data;
  return true;
}

bool CCrypto::DecryptBuffer(const QByteArray& in) {
  m_file.clear();
  if (!m_bHasKey || in.isEmpty() || in.size() % kCryptoBlockBytes != 0) return false;
  QByteArray data = in;
  if (!CryptoRunCipher(m_key, data, false)) return false;
  // The final block's padding: 1..8 bytes, each holding the count.
  const int pad = static_cast<quint8>(data.back());
  if (pad < 1 || pad > kCryptoBlockBytes) return false;
  for (qsizetype i = data.size() - pad; i < data.size(); ++i)
    if (static_cast<quint8>(data[i]) != pad) return false;
  data.chop(pad);
  m_file = data;
  return true;
}

}  // namespace MFC
