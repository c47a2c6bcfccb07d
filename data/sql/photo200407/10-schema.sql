-- Project database, column set of the 2004-07 photo-management standard (projects made before the
-- 2006-01 template). Not shipped: tests build it. It has no sortNo column and no MItem table, as such
-- projects were made.
CREATE TABLE "ver" (
  "基準XML" TEXT,
  "基準名" TEXT,
  "基準版" TEXT
);

CREATE TABLE "TPhoto" (
  "FileName" TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  "ﾌｧｲﾙ名日本語" TEXT,
  "MediaNo" TEXT,
  "ﾌｧｲﾙ情報予備" TEXT,
  "ﾀｲﾄﾙ" TEXT,
  "大分類" TEXT,
  "写真区分" TEXT,
  "工種" TEXT,
  "種別" TEXT,
  "細別" TEXT,
  "工種予備1" TEXT,
  "工種予備2" TEXT,
  "撮影個所" TEXT,
  "撮影年月日" TEXT,
  "撮影予備" TEXT,
  "施工管理値" TEXT,
  "施工管理値予備" TEXT,
  "状況説明" TEXT,
  "請負者説明" TEXT,
  "写真情報予備" TEXT,
  "Width" INTEGER DEFAULT 0,
  "Height" INTEGER DEFAULT 0,
  "filesize" INTEGER DEFAULT 0,
  "提出" INTEGER DEFAULT 0
);

CREATE TABLE "TPhotoAdd" (
  "FileName" TEXT NOT NULL COLLATE NOCASE,
  "FileNameAdd" TEXT NOT NULL COLLATE NOCASE,
  "ﾌｧｲﾙ名日本語" TEXT,
  "ﾀｲﾄﾙ" TEXT,
  "予備" TEXT,
  "Width" INTEGER DEFAULT 0,
  "Height" INTEGER DEFAULT 0,
  "filesize" INTEGER DEFAULT 0,
  PRIMARY KEY ("FileName", "FileNameAdd")
);
