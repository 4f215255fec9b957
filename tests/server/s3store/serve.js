// An S3-compatible store on loopback for the back end's tests: node serve.js FOLDER BUCKET.
// Prints its base address once it listens. @20minutes/s3rver checks SigV4 signatures (a changed
// signature, another key or an expired address is refused); the original s3rver does not.
const S3rver = require('@20minutes/s3rver');

const [directory, bucket] = process.argv.slice(2);
const store = new S3rver({ directory, port: 0, address: '127.0.0.1', silent: true,
                           configureBuckets: [{ name: bucket }] });
store.run((error, address) => {
  if (error) {
    console.error(error.message);
    process.exit(1);
  }
  console.log(`http://127.0.0.1:${address.port}/`);
});
process.on('SIGTERM', () => store.close(() => process.exit(0)));
