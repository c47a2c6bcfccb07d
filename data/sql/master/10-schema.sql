-- Work-type master: one row is one path of up to seven levels; the ODR columns give the order.
-- 共通: '0' a row of one business class, '1' a row common to all business classes.
CREATE TABLE "M工事工種" (
  "共通" TEXT NOT NULL DEFAULT '0',
  "事業区分" TEXT,
  "事業区分ODR" INTEGER,
  "工事区分" TEXT,
  "工事区分ODR" INTEGER,
  "工種" TEXT,
  "工種ODR" INTEGER,
  "種別" TEXT,
  "種別ODR" INTEGER,
  "細別" TEXT,
  "細別ODR" INTEGER,
  "細別2" TEXT,
  "細別2ODR" INTEGER,
  "細別3" TEXT,
  "細別3ODR" INTEGER
);
