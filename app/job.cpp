// The end of a job's run.
#include "app/job.h"

void EndJob(Job& job) {
  plat::TextDiscard(&job.output.file);
  if (job.recoding.active) plat::RecoderClose(&job.recoding.recoder);
  job.recoding.active = false;
}
