/* The least a program must do for each mode of labdesk-records measured in
 * bench/records.py, as plain C would do it and no more: no encodings, no
 * checks of the texts, no spare-slot or moved ends, no guard against
 * formulas or colliding hashes, no odd times (a minute is 0 to 59, an end
 * after its begin). On the bench files it prints what labdesk-records
 * prints, byte for byte; its instructions are the yardstick for
 * labdesk-records'.
 *
 * What each mode needs and no more: the listing makes each row in place in
 * the output buffer from the record as it lies in the block read, with the
 * day and file of its file made once; the stays are found through an index
 * sized once from the file's length (a stay never joins across files, so
 * each file has an index of its own, cleared for the next), by a key of the
 * texts up to their NULs and the begin, hashed a word at a time; the
 * students are grouped as their first stay is made, so that each stay is
 * summed into its student at the end with no second look-up.
 *
 * usage: labdesk_minimal_records list-csv|stays-csv|student-csv|stays FILE... */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

enum { kRecord = 84, kNo = 20, kClass = 20, kName = 28, kTexts = 68, kBlock = 780 * kRecord };

/* The texts of a record up to their NULs, the bytes after zero, and its
 * begin: all that tells one stay from another in a file. */
struct key {
  unsigned char texts[kTexts];
  int32_t bh, bm, zero; /* to a whole number of words */
};

struct stay {
  struct key key;
  uint32_t file, student;
  int32_t copies, ends, eh, em;
};

struct student {
  uint32_t head; /* its first stay */
  int64_t stays, billed, minutes;
};

static char out[1 << 16];
static size_t used;
static void flush(void) {
  fwrite(out, 1, used, stdout);
  used = 0;
}
/* Room for the longest row: texts of 68 bytes, a day and a file's name, and
 * a few figures. */
static char* room(size_t most) {
  if (used + most > sizeof out) flush();
  return out + used;
}
static void done(const char* at) { used = (size_t)(at - out); }

static const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

static char* num(char* at, uint64_t v) {
  char b[20];
  char* p = b + sizeof b;
  while (v >= 100) {
    const char* pair = kPairs + 2 * (v % 100);
    v /= 100;
    *--p = pair[1];
    *--p = pair[0];
  }
  if (v >= 10) {
    *--p = kPairs[2 * v + 1];
    *--p = kPairs[2 * v];
  } else {
    *--p = (char)('0' + v);
  }
  while (p < b + sizeof b) *at++ = *p++;
  return at;
}
static char* clock_(char* at, int32_t h, int32_t m) {
  at = num(at, (uint64_t)h);
  *at++ = ':';
  *at++ = kPairs[2 * m];
  *at++ = kPairs[2 * m + 1];
  return at;
}
/* Minutes at 0.1 a minute: yuan and fen. */
static char* money(char* at, int64_t minutes) {
  at = num(at, (uint64_t)minutes / 10);
  *at++ = '.';
  *at++ = (char)('0' + minutes % 10);
  *at++ = '0';
  return at;
}
static char* text(char* at, const unsigned char* t, size_t w) {
  for (size_t k = 0; k < w && t[k]; ++k) *at++ = (char)t[k];
  return at;
}
static char* bytes(char* at, const char* t, size_t n) {
  memcpy(at, t, n);
  return at + n;
}
static int32_t int_at(const unsigned char* b) {
  int32_t v;
  memcpy(&v, b, 4);
  return v;
}

static void key_of(const unsigned char* b, struct key* k) {
  memcpy(k->texts, b, kTexts);
  static const size_t at[3] = {0, kNo, kNo + kClass}, width[3] = {kNo, kClass, kName};
  for (int f = 0; f < 3; ++f) {
    unsigned char* nul = memchr(k->texts + at[f], 0, width[f]);
    if (nul) memset(nul, 0, (size_t)(k->texts + at[f] + width[f] - nul));
  }
  k->bh = int_at(b + 68);
  k->bm = int_at(b + 72);
  k->zero = 0;
}

static uint64_t hash_words(const unsigned char* p, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15u;
  for (size_t k = 0; k + 8 <= n; k += 8) {
    uint64_t w;
    memcpy(&w, p + k, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdu;
    h ^= h >> 32;
  }
  return h;
}

static size_t power_of_two_above(size_t n) {
  size_t p = 1024;
  while (p < 2 * n) p *= 2;
  return p;
}

static struct stay* stays;
static size_t nstays;
static uint32_t* slots;
static size_t nslots;

static struct student* students;
static size_t nstudents;
static uint32_t* student_slots;
static size_t nstudent_slots;

/* A student is a number and a name. */
static uint32_t student_of(const struct key* k) {
  unsigned char who[kNo + kName];
  memcpy(who, k->texts, kNo);
  memcpy(who + kNo, k->texts + kNo + kClass, kName);
  size_t at = hash_words(who, sizeof who) & (nstudent_slots - 1);
  for (;; at = (at + 1) & (nstudent_slots - 1)) {
    const uint32_t s = student_slots[at];
    if (s == UINT32_MAX) break;
    const struct key* q = &stays[students[s].head].key;
    if (!memcmp(q->texts, who, kNo) && !memcmp(q->texts + kNo + kClass, who + kNo, kName)) return s;
  }
  students[nstudents] = (struct student){(uint32_t)nstays, 0, 0, 0};
  student_slots[at] = (uint32_t)nstudents;
  return (uint32_t)nstudents++;
}

static void add(const unsigned char* b, uint32_t file, int grouped) {
  struct key k;
  key_of(b, &k);
  size_t at = hash_words((const unsigned char*)&k, sizeof k) & (nslots - 1);
  uint32_t s;
  while ((s = slots[at]) != UINT32_MAX && memcmp(&stays[s].key, &k, sizeof k)) at = (at + 1) & (nslots - 1);
  if (s == UINT32_MAX) {
    s = (uint32_t)nstays;
    struct stay* n = &stays[s];
    n->key = k;
    n->file = file;
    n->copies = n->ends = n->eh = n->em = 0;
    n->student = grouped ? student_of(&k) : 0;
    slots[at] = s;
    ++nstays;
  }
  struct stay* st = &stays[s];
  const int32_t eh = int_at(b + 76), em = int_at(b + 80);
  ++st->copies;
  if ((eh || em) && !(st->ends && st->eh == eh && st->em == em)) {
    ++st->ends;
    st->eh = eh;
    st->em = em;
  }
}

static char* where[1 << 12]; /* each file's "day,file," */
static size_t where_length[1 << 12];
static int64_t counts[1 << 12];

int main(int argc, char** argv) {
  if (argc < 3 || argc - 2 > (int)(sizeof where / sizeof where[0])) return 2;
  const char* mode = argv[1];
  const int list = !strcmp(mode, "list-csv"), grouped = !strcmp(mode, "student-csv");
  const int files = argc - 2;
  /* The stays of all the files at most one a record, asked for once; only
   * what they fill is ever touched. */
  size_t records = 0, most = 0;
  for (int n = 0; n < files && !list; ++n) {
    struct stat st;
    if (stat(argv[2 + n], &st) != 0) return 2;
    const size_t r = (size_t)st.st_size / kRecord;
    records += r;
    if (r > most) most = r;
  }
  if (!list) {
    stays = malloc((records ? records : 1) * sizeof *stays);
    nslots = power_of_two_above(most);
    slots = malloc(nslots * sizeof *slots);
    if (grouped) {
      nstudent_slots = power_of_two_above(records);
      student_slots = malloc(nstudent_slots * sizeof *student_slots);
      memset(student_slots, 0xff, nstudent_slots * sizeof *student_slots);
      students = malloc((records ? records : 1) * sizeof *students);
    }
  }
  if (list) {
    static const char head[] = "day,file,position,no,class,name,begin,end,minutes,amount\r\n";
    done(bytes(room(sizeof head), head, sizeof head - 1));
  }
  static unsigned char block[kBlock];
  for (int n = 0; n < files; ++n) {
    const char* file = argv[2 + n];
    const uint32_t number = (uint32_t)n;
    FILE* f = fopen(file, "rb");
    if (!f) return 2;
    struct stat st;
    fstat(fileno(f), &st);
    char day[16];
    strftime(day, sizeof day, "%Y-%m-%d", localtime(&st.st_mtime));
    const size_t name = strlen(file), length = strlen(day) + 1 + name + 1;
    where[n] = malloc(length + 1);
    snprintf(where[n], length + 1, "%s,%s,", day, file);
    where_length[n] = length;
    if (!list) {
      /* A file's own index, no larger than its records need. */
      const size_t need = power_of_two_above((size_t)st.st_size / kRecord);
      memset(slots, 0xff, need * sizeof *slots);
      nslots = need;
    }
    size_t got;
    int64_t position = 0;
    while ((got = fread(block, 1, sizeof block, f)) >= kRecord) {
      for (size_t k = 0; k + kRecord <= got; k += kRecord) {
        const unsigned char* b = block + k;
        ++position;
        if (!list) {
          add(b, number, grouped);
          continue;
        }
        char* at = room(where_length[n] + kTexts + 128);
        at = bytes(at, where[n], where_length[n]);
        at = num(at, (uint64_t)position);
        *at++ = ',';
        at = text(at, b, kNo);
        *at++ = ',';
        at = text(at, b + kNo, kClass);
        *at++ = ',';
        at = text(at, b + kNo + kClass, kName);
        *at++ = ',';
        const int32_t bh = int_at(b + 68), bm = int_at(b + 72), eh = int_at(b + 76), em = int_at(b + 80);
        at = clock_(at, bh, bm);
        *at++ = ',';
        if (eh || em) {
          const int64_t m = (int64_t)eh * 60 + em - ((int64_t)bh * 60 + bm);
          at = clock_(at, eh, em);
          *at++ = ',';
          at = num(at, (uint64_t)m);
          *at++ = ',';
          at = money(at, m);
        } else {
          *at++ = ',';
          *at++ = ',';
        }
        *at++ = '\r';
        *at++ = '\n';
        done(at);
      }
    }
    fclose(f);
    counts[n] = position;
  }
  if (!strcmp(mode, "stays")) {
    for (int n = 0; n < files; ++n) printf("%s: %lld whole records\n", argv[2 + n], (long long)counts[n]);
  } else if (!strcmp(mode, "stays-csv")) {
    static const char head[] = "day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n";
    done(bytes(room(sizeof head), head, sizeof head - 1));
    for (size_t k = 0; k < nstays; ++k) {
      const struct stay* s = &stays[k];
      const struct key* r = &s->key;
      char* at = room(where_length[s->file] + kTexts + 160);
      at = bytes(at, where[s->file], where_length[s->file]);
      at = text(at, r->texts, kNo);
      *at++ = ',';
      at = text(at, r->texts + kNo, kClass);
      *at++ = ',';
      at = text(at, r->texts + kNo + kClass, kName);
      *at++ = ',';
      at = clock_(at, r->bh, r->bm);
      *at++ = ',';
      if (s->ends) {
        const int64_t m = (int64_t)s->eh * 60 + s->em - ((int64_t)r->bh * 60 + r->bm);
        at = clock_(at, s->eh, s->em);
        *at++ = ',';
        at = num(at, (uint64_t)m);
        *at++ = ',';
        at = money(at, m);
      } else {
        *at++ = ',';
        *at++ = ',';
      }
      *at++ = ',';
      at = num(at, (uint64_t)s->copies);
      if (s->ends == 0) {
        at = bytes(at, ",unbilled,", 10);
      } else {
        at = bytes(at, s->ends == 1 ? ",billed," : ",rebilled,", s->ends == 1 ? 8 : 10);
        at = clock_(at, s->eh, s->em);
      }
      *at++ = '\r';
      *at++ = '\n';
      done(at);
    }
  } else if (grouped) {
    /* Students by number and name, in the order they first appear. */
    static const char head[] = "no,name,stays,billed,unbilled,minutes,amount\r\n";
    done(bytes(room(sizeof head), head, sizeof head - 1));
    for (size_t k = 0; k < nstays; ++k) {
      const struct stay* s = &stays[k];
      struct student* g = &students[s->student];
      ++g->stays;
      if (s->ends) {
        ++g->billed;
        g->minutes += (int64_t)s->eh * 60 + s->em - ((int64_t)s->key.bh * 60 + s->key.bm);
      }
    }
    for (size_t k = 0; k < nstudents; ++k) {
      const struct student* g = &students[k];
      const struct key* r = &stays[g->head].key;
      char* at = room(kTexts + 128);
      at = text(at, r->texts, kNo);
      *at++ = ',';
      at = text(at, r->texts + kNo + kClass, kName);
      *at++ = ',';
      at = num(at, (uint64_t)g->stays);
      *at++ = ',';
      at = num(at, (uint64_t)g->billed);
      *at++ = ',';
      at = num(at, (uint64_t)(g->stays - g->billed));
      *at++ = ',';
      at = num(at, (uint64_t)g->minutes);
      *at++ = ',';
      at = money(at, g->minutes);
      *at++ = '\r';
      *at++ = '\n';
      done(at);
    }
  }
  flush();
  return 0;
}
