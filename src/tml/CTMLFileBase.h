#pragma once
// What every TML file class shares: the record loop of Parse with its record-selection
// word, Load, Save and the streaming save through which live recordings are written.
//
// A file class holds its items by value, registers the record kinds it reads with
// AddRecord (in the order in which they are matched) and names its version item. The
// loop then reads the records the word selects into their items, decodes them and calls
// OnRecordDecoded; everything else is skipped by seeking over it.
//
// Bad data never throws: Parse answers false and LastError() says which record at which
// offset. Every length is checked against the bytes left in the file before anything is
// allocated; a record cut short by the end of the file, in its header or its payload, leaves
// its item invalid and ends the loop: a device file then fails, an open-form file answers as
// at its end.
#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/CFile.h"
#include "tml/CTMLItem.h"
#include "tml/TMLRecordFlags.h"

class CTMLFileBase : public CFile {
public:
  enum class ParseForm {
    // Complete only with the end record; a cut-off file does not load.
    Device,
    // "EndOfFile" is skipped like any unknown record and the records are read to the end
    // of the file (the lift-ride file).
    Open,
  };

  CTMLFileBase();
  ~CTMLFileBase() override;

  // Opens `path`, parses it with `flags` and closes it. True when Parse succeeded and the
  // version item is valid; then the path is kept and the modified flag cleared. A path
  // that cannot be opened answers false and keeps the previous path.
  virtual bool Load(const QString& path, TMLRecordFlag flags);
  // Reads the records of the open file (the record loop in the class's form).
  virtual bool Parse(TMLRecordFlag flags);
  // Writes the whole file; the base class has nothing to write and answers false.
  virtual bool Save(const QString& path);
  // Writes the header records and the data record's header; the file stays open for
  // the samples. The base class answers false.
  virtual bool BeginStreamingSave(const QString& path);
  // Patches the data record's length with `bytes`, writes the end record and closes.
  virtual bool EndStreamingSave(std::uint32_t bytes);

  // Parses bytes held in memory, as Load parses a file (no path is kept).
  bool ParseBytes(const QByteArray& bytes, TMLRecordFlag flags);

  // What the last Parse, Save or streaming save stopped at; empty after success (an
  // open-form Parse that answers true names the record cut off by the end of the file).
  const QString& LastError() const noexcept { return m_strLastError; }

  bool m_bModified = false;
  QString m_strPath;

protected:
  // A record kind the loop reads: `item` takes the record when its tag matches and
  // `flag` is set in the word (0: read whatever the word says).
  void AddRecord(CTMLItem& item, TMLRecordFlag flag, std::string_view tag = {});
  void SetVersionItem(CTMLItem& item) noexcept { m_pVersionItem = &item; }
  CTMLItem* GetVersionItem() const noexcept { return m_pVersionItem; }
  void SetParseForm(ParseForm form) noexcept { m_eForm = form; }

  // The item that takes the record `tag`, or null to skip it. The default walks the
  // records of AddRecord in order.
  virtual CTMLItem* SelectRecord(std::string_view tag, TMLRecordFlag flags);
  // Runs after a selected record was read and decoded (copy values, build sensor records).
  virtual void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags);
  // Runs before the loop. The default clears the version item and marks it invalid (the
  // open form also clears every registered item).
  virtual void ClearForParse(TMLRecordFlag flags);
  // Runs at the end record of a complete device file, before Parse answers true.
  virtual void OnEndOfFile(TMLRecordFlag flags);
  // Whether the end record only counts with a decoded version item: when the word has
  // the version bit.
  virtual bool RequiresVersion(TMLRecordFlag flags) const;

  // The record loop.
  bool ParseRecords(TMLRecordFlag flags, ParseForm form);

  // Save: every item of `mandatory` must be valid, else no file is created. Writes them,
  // then each valid item of `optional`, then the end record, through a temporary file
  // that replaces `path` only when everything was written.
  bool SaveItems(const QString& path, std::initializer_list<CTMLItem*> mandatory,
                 std::initializer_list<CTMLItem*> optional);
  // BeginStreamingSave: as SaveItems for the header records, then the header of `data`
  // with length 0. The file stays open; the samples are appended with Write.
  bool BeginStreamingItems(const QString& path, std::initializer_list<CTMLItem*> mandatory,
                           std::initializer_list<CTMLItem*> optional, CTMLItem& data);
  // One record of a save in the file's own order: a mandatory record must be valid before
  // the file is created and is always written; an optional one is written when valid.
  // `whenHeld`: an optional record that is also written when not valid, as long as it holds
  // payload bytes (blocks carried as they were read).
  struct SaveRecord {
    CTMLItem* item;
    bool mandatory;
    bool whenHeld = false;
  };
  // SaveItems for files whose optional records stand between mandatory ones.
  bool SaveRecords(const QString& path, std::initializer_list<SaveRecord> records);
  bool SaveRecords(const QString& path, std::span<const SaveRecord> records);
  // BeginStreamingItems with the header records in the file's own order.
  bool BeginStreamingRecords(const QString& path, std::initializer_list<SaveRecord> records, CTMLItem& data);
  bool BeginStreamingRecords(const QString& path, std::span<const SaveRecord> records, CTMLItem& data);
  // EndStreamingSave of the data item of BeginStreamingItems. False, and the target left
  // as it was, when `bytes` is not what was appended behind the data record's header.
  bool EndStreamingItems(std::uint32_t bytes);

  void SetLastError(const QString& text);

private:
  struct Record {
    CTMLItem* item;
    TMLRecordFlag flag;
    std::string_view tag;
  };
  static std::vector<SaveRecord> InOrder(std::initializer_list<CTMLItem*> mandatory,
                                         std::initializer_list<CTMLItem*> optional);
  bool OpenForWriting(const QString& path, std::span<const SaveRecord> records);
  bool WriteRecords(std::span<const SaveRecord> records);

  std::vector<Record> m_records;
  CTMLItem* m_pVersionItem = nullptr;
  CTMLItem* m_pStreamItem = nullptr;
  std::int64_t m_nStreamDataStart = 0;
  ParseForm m_eForm = ParseForm::Device;
  QString m_strLastError;
};
