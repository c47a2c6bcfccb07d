-- Item master: the information items of projects ('TOVIK'), photos ('PHOTO') and drawings ('ADD'),
-- ordered by Renban within a category.
CREATE TABLE "M項目" (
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
