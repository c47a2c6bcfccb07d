-- Project database, column set of the 2006-01 photo-management standard.
-- A new project's TovikPhoto.mdb is a copy of the database built from this folder.
CREATE TABLE "ver" (
  "基準XML" TEXT,
  "基準名" TEXT,
  "基準版" TEXT
);

CREATE TABLE "TPhoto" (
  "FileName" TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  "写真ファイル日本語名" TEXT,
  "MediaNo" TEXT,
  "ﾌｧｲﾙ情報予備" TEXT,
  "写真タイトル" TEXT,
  "写真-大分類" TEXT,
  "写真区分" TEXT,
  "工種" TEXT,
  "種別" TEXT,
  "細別" TEXT,
  "工種区分予備" TEXT,
  "撮影個所" TEXT,
  "撮影年月日" TEXT,
  "代表写真" INTEGER DEFAULT 0,
  "施工管理値" TEXT,
  "請負者説明文" TEXT,
  "Width" INTEGER DEFAULT 0,
  "Height" INTEGER DEFAULT 0,
  "filesize" INTEGER DEFAULT 0,
  "提出" INTEGER DEFAULT 0,
  "sortNo" INTEGER DEFAULT 0
);

CREATE TABLE "TPhotoAdd" (
  "FileName" TEXT NOT NULL COLLATE NOCASE,
  "FileNameAdd" TEXT NOT NULL COLLATE NOCASE,
  "参考図ファイル日本語名" TEXT,
  "参考図タイトル" TEXT,
  "付加情報予備" TEXT,
  "Width" INTEGER DEFAULT 0,
  "Height" INTEGER DEFAULT 0,
  "filesize" INTEGER DEFAULT 0,
  PRIMARY KEY ("FileName", "FileNameAdd")
);
CREATE INDEX "TPhotoAdd_FileNameAdd" ON "TPhotoAdd" ("FileNameAdd");

-- The project's own information items (same columns as M項目 of Common.mdb).
CREATE TABLE "MItem" (
  "ｶﾃｺﾞﾘｰ" TEXT NOT NULL,
  "項目名" TEXT,
  "記入内容" TEXT,
  "ﾃﾞｰﾀ表現名" TEXT,
  "ﾃﾞｰﾀ表現" TEXT,
  "LENGTH" INTEGER DEFAULT 0,
  "必要度" INTEGER DEFAULT 0,
  "必要度2" INTEGER DEFAULT 0,
  "記入例" TEXT,
  "Renban" INTEGER DEFAULT 0
);
