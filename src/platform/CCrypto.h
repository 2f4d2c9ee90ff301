#pragma once
// Encryption of small settings files: an RC2 key derived from a pass phrase, the plain bytes
// held in a memory buffer around every encryption and decryption (libgcrypt underneath).
//
// The key derivation reproduces one reading of the classic Windows derivation (MD5 hash, RC2,
// the default provider's defaults), pinned here because no file of that provider can be made
// on this system to check it against:
//   - the MD5 hash of the pass phrase's UTF-16 code units as little-endian bytes, no terminator;
//   - key length 40 bits: the first 5 bytes of that hash; no salt;
//   - RC2 with 40 effective key bits, CBC, an all-zero initialisation vector, PKCS#5 padding
//     of the final block.
// Anyone holding the program holds the pass phrase, so this keeps a password out of plain
// sight and nothing more.
#include <QByteArray>
#include <QString>

#include <memory>

namespace MFC {

class CCrypto {
public:
  CCrypto();
  virtual ~CCrypto();
  CCrypto(const CCrypto&) = delete;
  CCrypto& operator=(const CCrypto&) = delete;

  // Derives the key from `passPhrase`, replacing an earlier one. False when that fails.
  virtual bool DeriveKey(const QString& passPhrase);
  // Stores `text` as one archive string in the buffer and encrypts it into `out`.
  virtual bool Encrypt(const QString& text, QByteArray& out);
  // Decrypts `in` into the buffer and reads one archive string from it. False without a key,
  // when decryption fails or the plain bytes are not exactly one well-formed archive string.
  virtual bool Decrypt(const QByteArray& in, QString& text);
  // Encrypts the buffer's content into `out`.
  virtual bool EncryptBuffer(QByteArray& out);
  // Decrypts `in` into the buffer (which is replaced).
  virtual bool DecryptBuffer(const QByteArray& in);

  bool HasKey() const noexcept { return m_bHasKey; }
  // The plain bytes of the last encryption or decryption.
  const QByteArray& Buffer() const noexcept { return m_file; }
  void SetBuffer(const QByteArray& plain) { m_file = plain; }

private:
  QByteArray m_key;
  bool m_bHasKey = false;
  QByteArray m_file;
};

}  // namespace MFC
